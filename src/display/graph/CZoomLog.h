#pragma once

#include <QDialog>
#include <cstdint>

class QDateTimeEdit;
class QLabel;
class QPushButton;
class QRadioButton;

namespace quorvant {

class GIntSpinButton;
class IZoomLogCallback;

// "Zoom": picks the span the graph shows by its start and either its stop time or its duration
// in minutes, with buttons that step the span through the log. Times are absolute (seconds since
// 1970); every span keeps at least a minute inside [earliest, latest].
class CZoomLog : public QDialog {
    Q_OBJECT

public:
    CZoomLog(std::int64_t earliest, std::int64_t latest, std::int64_t selectionStart,
             std::int64_t selectionEnd, IZoomLogCallback* callback, QWidget* parent = nullptr);

    std::int64_t SelectionStart() const { return m_start; }
    std::int64_t SelectionEnd() const { return m_end; }
    int DurationMinutes() const { return m_minutes; }
    bool DurationMode() const { return m_durationMode; }

    QDateTimeEdit* StartPicker() const { return m_startPicker; }
    QDateTimeEdit* StopPicker() const { return m_stopPicker; }
    QRadioButton* StopTimeButton() const { return m_stopMode; }
    QRadioButton* DurationButton() const { return m_durationRadio; }
    GIntSpinButton* DurationField() const { return m_duration; }
    QPushButton* JumpButton(int index) const { return m_jumps[index]; }  // |<, <, >, >|
    QPushButton* ApplyButton() const { return m_apply; }

    void accept() override;

private:
    void BuildControls();
    void LoadSettings();
    void SaveSettings() const;
    // Enables the stop picker, or the duration and jump controls.
    void SelectMode(bool durationMode);
    void EnterDurationMode();
    void EnterStopTimeMode();
    void StartPicked();
    void StopPicked();
    void DurationEdited();
    void Jump(int index);
    void Apply();
    void ShowStart();
    void ShowStop();
    void ShowDuration();
    std::int64_t Seconds() const { return std::int64_t{m_minutes} * 60; }

    std::int64_t m_earliest;
    std::int64_t m_latest;
    std::int64_t m_start;
    std::int64_t m_end;
    int m_minutes = 15;
    bool m_durationMode = true;
    IZoomLogCallback* m_callback;

    QDateTimeEdit* m_startPicker = nullptr;
    QDateTimeEdit* m_stopPicker = nullptr;
    QRadioButton* m_stopMode = nullptr;
    QRadioButton* m_durationRadio = nullptr;
    GIntSpinButton* m_duration = nullptr;
    QLabel* m_jumpLabel = nullptr;
    QPushButton* m_jumps[4] = {};
    QPushButton* m_apply = nullptr;
};

}  // namespace quorvant
