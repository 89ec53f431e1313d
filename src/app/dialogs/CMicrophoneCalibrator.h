#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

#include "device/CMicCalibration.h"
#include "device/DeviceLinkSettings.h"
#include "monitor/DeviceIdentity.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace quorvant {

class CMicCalDatabase;
class CNorvexKestrel;
class GFloatSpinButton;
class IAppMessageSink;
struct SettingsRecord;

// Everything one calibration works on: the input's settings slot (microphone name, factor,
// class, device address), how the device is reached, the database of calibrated microphones and
// whether the new factor is compared with the last one.
struct CalibrationContext {
    SettingsRecord* settings = nullptr;
    int input = 0;
    DeviceLinkSettings link;
    CMicCalDatabase* database = nullptr;
    bool compare = false;
    std::function<std::uint32_t()> now;  // absolute seconds; the system clock when empty
};

// "Calibrate Microphone": reads eight levels of the calibrator's tone from the device, turns
// their difference from the calibrator's level into the device's field calibration offset and a
// relative sensitivity factor, and on OK writes the offset to the device and remembers the
// microphone's factor, class and verification date. Device exchanges run off the user-interface
// thread while the dialog shows how far they have come.
class CMicrophoneCalibrator : public QDialog {
    Q_OBJECT

public:
    CMicrophoneCalibrator(CalibrationContext context, IAppMessageSink& messages,
                          QWidget* parent = nullptr);

    // The opening exchange with the device; false when it does not answer (the dialog is then
    // not shown).
    bool Prepare();
    // Runs the dialog on the context; true on OK, with `record` what the device says of itself
    // after the calibration.
    static bool RunCalibration(const CalibrationContext& context, IAppMessageSink& messages,
                               QWidget* parent, DeviceIdentity& record);

    void Calibrate();
    void accept() override;

    bool Calibrated() const { return m_calibrated; }
    // Read on OK, after the offset was written: the device's record as it stands now.
    const DeviceIdentity& DeviceRecord() const { return m_deviceRecord; }
    double CurrentFactor() const { return m_currentFactor; }
    GFloatSpinButton* FrequencyField() const { return m_frequency; }
    GFloatSpinButton* LevelField() const { return m_level; }
    GFloatSpinButton* OffsetField() const { return m_offset; }
    QPushButton* CalibrateButton() const { return m_calibrate; }
    QPushButton* OkButton() const { return m_ok; }
    QLineEdit* VerifiedDateField() const { return m_verified; }
    QLineEdit* LastCalibrationField() const { return m_lastCalibration; }
    QComboBox* ClassList() const { return m_class; }

private:
    struct Opening;

    void BuildLayout();
    void ShowOpening(const Opening& opening);
    void TakeDatabaseRecord(const std::string& name);
    void ShowResult(const CalibrationResult& result);
    void SetBusy(const QString& text, int step);
    // Opens a session of the dialog's own off the user-interface thread, runs `work` on it and
    // closes it, showing `busy` meanwhile and then what the client reported. False when the
    // device does not answer.
    bool WithDevice(const QString& busy, int step,
                    const std::function<void(CNorvexKestrel&)>& work);
    void ShowReadingsTaken(int taken);
    // "Failed to connect..." unless the client already told why the last session failed.
    void ReportNoConnection(IAppMessageSink& messages) const;
    bool WriteOffset(double offsetDb);
    // Reads the device's record (information, calibration facts, field calibration value) in a
    // session of its own off the user-interface thread, so that nobody asks the device on it.
    void ReadDeviceRecord();
    std::uint32_t Now() const;

    CalibrationContext m_context;
    IAppMessageSink& m_messages;
    bool m_deviceMode = false;
    bool m_calibrated = false;
    bool m_deviceErrorShown = false;  // by the last session
    DeviceIdentity m_deviceRecord;
    double m_currentFactor = 1.0;
    double m_previousFactor = 1.0;
    GFloatSpinButton* m_frequency;
    GFloatSpinButton* m_level;
    GFloatSpinButton* m_offset;
    QLabel* m_offsetLabel;
    QLineEdit* m_lastCalibration;
    QLineEdit* m_model;
    QLineEdit* m_serial;
    QComboBox* m_class;
    QLineEdit* m_verified;
    QPushButton* m_calibrate;
    QPushButton* m_ok;
    QLabel* m_status;
    QProgressBar* m_progress;
};

}  // namespace quorvant
