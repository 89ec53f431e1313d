#pragma once

#include <QDialog>

#include <cstdint>
#include <functional>

#include "display/SplWindowLayout.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace quorvant {

class CRemainingLEQ;
class GFloatSpinButton;
class GIntSpinButton;
struct SettingsRecord;

// What the "Remaining Leq" dialog works on besides the calculator.
struct RemainingLeqDialogContext {
    SettingsRecord* settings = nullptr;
    // Guideline of the log information in force and, for the British ones, its period (s).
    int guideline = 0;
    std::uint32_t guidelinePeriod = 0;
    // Clears the held peaks together with the exceedance history (a new peak count period).
    std::function<void()> resetPeakHoldsAndHistory;
};

// "Remaining Leq": the budget's performance time, target and start rule, and the user period
// and peak count period. "&OK/Restart" applies everything and restarts the budget.
class CRemainingLeqDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaximumMinutes = 10080;

    CRemainingLeqDlg(CRemainingLEQ& calculator, const RemainingLeqDialogContext& context,
                     QWidget* parent = nullptr);

    // The period list for a log interval (s): (text, seconds) in order.
    static SplItemList PeriodList(double logInterval);

    GIntSpinButton* PerformanceTime() const { return m_minutes; }
    GFloatSpinButton* Target() const { return m_target; }
    GFloatSpinButton* Threshold() const { return m_threshold; }
    QCheckBox* UseScheduledDuration() const { return m_useSchedule; }
    QCheckBox* RestartWhenFinished() const { return m_restartFinished; }
    QCheckBox* RestartAtLogStart() const { return m_restartAtLogStart; }
    QCheckBox* PeriodSync() const { return m_periodSync; }
    QCheckBox* AutoStart() const { return m_autoStart; }
    QPushButton* CopyMaxLeq() const { return m_copyMaxLeq; }
    QComboBox* UserPeriodList() const { return m_userPeriod; }
    QComboBox* PeakCountPeriodList() const { return m_peakCountPeriod; }

    void accept() override;

private:
    void BuildLayout();
    void LoadFields();
    void ApplyRestartRule();
    void PeriodSyncToggled();
    static void SelectPeriod(QComboBox* list, std::uint32_t seconds);
    static std::uint32_t ChosenPeriod(const QComboBox* list, std::uint32_t fallback);

    CRemainingLEQ& m_calculator;
    RemainingLeqDialogContext m_context;
    std::uint32_t m_userPeriodShown = 0;
    GIntSpinButton* m_minutes = nullptr;
    QCheckBox* m_useSchedule = nullptr;
    GFloatSpinButton* m_target = nullptr;
    QPushButton* m_copyMaxLeq = nullptr;
    QCheckBox* m_restartFinished = nullptr;
    QCheckBox* m_restartAtLogStart = nullptr;
    QCheckBox* m_periodSync = nullptr;
    QLabel* m_thresholdLabel = nullptr;
    GFloatSpinButton* m_threshold = nullptr;
    QCheckBox* m_autoStart = nullptr;
    QComboBox* m_userPeriod = nullptr;
    QComboBox* m_peakCountPeriod = nullptr;
};

}  // namespace quorvant
