#pragma once

#include <QDialog>
#include <QString>

#include <functional>

#include "leq/LogInfoRecord.h"
#include "settings/SettingsRecord.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimeEdit;

namespace quorvant {

class CTemperatureField;
class GFloatSpinButton;
class GIntSpinButton;
class IMessageSink;

// What the Start Logging dialog edits, and what it must tell the program when the user accepts.
struct StartLogContext {
    SettingsRecord* settings = nullptr;
    LogInfoRecord* info = nullptr;  // event, place and start temperature of the next log
    bool fahrenheit = false;
    bool weatherSensors = false;
    QString logFolder;  // where Browse starts when no file is named yet
    // Run on OK/Apply before the fields are stored: close a loaded log, apply the Log
    // Information page.
    std::function<void()> beforeStore;
};

// "Start Logging": names the log file and sets when the log starts and stops.
class CStartLogDlg : public QDialog {
    Q_OBJECT

public:
    CStartLogDlg(StartLogContext context, IMessageSink& messages, QWidget* parent = nullptr);

    bool Fahrenheit() const;
    void accept() override;
    // "&Apply": the same checks and storing as OK, without closing.
    bool Apply();

    // Seconds from start to stop (a day later when the stop is earlier), at least 60.
    static int DurationSeconds(const QTime& start, const QTime& stop);

    // For tests.
    QCheckBox* Check(int controlId) const;
    QLineEdit* FileNameField() const { return m_fileName; }
    QLineEdit* EventField() const { return m_event; }
    QTimeEdit* StartTime() const { return m_startTime; }
    QTimeEdit* StopTime() const { return m_stopTime; }
    GIntSpinButton* RestartHours() const { return m_restartHours; }
    GFloatSpinButton* Threshold() const { return m_threshold; }
    void SetFileName(const QString& path);

private:
    void BuildLayout();
    QWidget* BuildScheduleBox();
    void LoadFields();
    void ConnectInterlocks();
    void UpdateInterlocks();
    void OnScheduleChanged();
    void Browse();
    bool CheckFileName();
    void StoreFields();

    StartLogContext m_context;
    IMessageSink& m_messages;
    QLineEdit* m_event;
    QLineEdit* m_place;
    CTemperatureField* m_temperature;
    QCheckBox* m_weather;
    QLineEdit* m_fileName;
    QPushButton* m_browse;
    QCheckBox* m_appendEvent;
    QCheckBox* m_appendDate;
    QTimeEdit* m_startTime;
    QTimeEdit* m_stopTime;
    QCheckBox* m_stopTimeEnabled;
    QCheckBox* m_scheduler;
    QCheckBox* m_autoStart;
    QCheckBox* m_thresholdStart;
    GFloatSpinButton* m_threshold;
    GIntSpinButton* m_restartHours;
};

}  // namespace quorvant
