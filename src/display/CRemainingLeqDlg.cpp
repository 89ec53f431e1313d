/*
 * Edits the remaining-Leq budget and two period lengths, taking the current figures from the
 * calculator and the shared settings record. The signals are connected while the layout is built,
 * so loading the fields already runs the rules that tie one control to another. Nothing is written
 * back while the user edits: accept() resets the calculator, stores the settings and, when a
 * period changed, has the owner clear its held peaks and history. The settings pointer in the
 * context must not be null and must outlive the dialog.
 */
#include "display/CRemainingLeqDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "display/GFloatSpinButton.h"
#include "display/GIntSpinButton.h"
#include "display/SplListFields.h"
#include "leq/CRemainingLEQ.h"
#include "leq/LogInfoRecord.h"
#include "settings/SettingsRecord.h"

namespace quorvant {
namespace {

std::uint32_t WholeSeconds(double seconds)
{
    return static_cast<std::uint32_t>(std::max(1L, std::lround(seconds)));
}

// The target and the threshold are both made here, so they share one range of 0 to 200.
GFloatSpinButton* MakeLevelField()
{
    auto* field = new GFloatSpinButton;
    field->SetRange(0.0, 200.0, 1.0, 1);
    return field;
}

}  // namespace

CRemainingLeqDlg::CRemainingLeqDlg(CRemainingLEQ& calculator,
                                   const RemainingLeqDialogContext& context, QWidget* parent)
    : QDialog(parent), m_calculator(calculator), m_context(context)
{
    setWindowTitle(QStringLiteral("Remaining Leq"));
    BuildLayout();
    LoadFields();
}

// Periods under a minute are offered when the log interval is no longer than they are; those from
// one minute up are always present. An interval of 10 gives nine entries, 20 drops the first one,
// and 45 starts the list at 1 minute.
SplItemList CRemainingLeqDlg::PeriodList(double logInterval)
{
    SplItemList list;
    if (logInterval <= 10.0) {
        list.emplace_back(" 10 seconds", 10);
    }
    if (logInterval <= 30.0) {
        list.emplace_back(" 30 seconds", 30);
    }
    list.insert(list.end(), {{" 1 minute", 60},
                             {" 2 minutes", 120},
                             {" 5 minutes", 300},
                             {" 10 minutes", 600},
                             {" 15 minutes", 900},
                             {" 30 minutes", 1800},
                             {" 1 hour", 3600}});
    return list;
}

void CRemainingLeqDlg::BuildLayout()
{
    auto* budgetBox = new QGroupBox(QStringLiteral("Remaining Leq"));
    auto* grid = new QGridLayout(budgetBox);
    m_minutes = new GIntSpinButton;
    m_minutes->SetRange(1, kMaximumMinutes);
    grid->addWidget(new QLabel(QStringLiteral("Performance Time (min)")), 0, 0);
    grid->addWidget(m_minutes, 0, 1);
    m_useSchedule =
        new QCheckBox(QStringLiteral("Use &scheduled duration if the scheduler is enabled"));
    grid->addWidget(m_useSchedule, 1, 0, 1, 3);
    m_target = MakeLevelField();
    m_copyMaxLeq = new QPushButton(QStringLiteral("Copy Max &Leq"));
    grid->addWidget(new QLabel(QStringLiteral("Target Leq (dB)")), 2, 0);
    grid->addWidget(m_target, 2, 1);
    grid->addWidget(m_copyMaxLeq, 2, 2);
    m_restartFinished = new QCheckBox(QStringLiteral("Restart when &finished"));
    m_restartAtLogStart = new QCheckBox(QStringLiteral("Restart when log start"));
    m_periodSync = new QCheckBox(QStringLiteral("Period sync mode"));
    grid->addWidget(m_restartFinished, 3, 0, 1, 3);
    grid->addWidget(m_restartAtLogStart, 4, 0, 1, 3);
    grid->addWidget(m_periodSync, 5, 0, 1, 3);
    m_thresholdLabel = new QLabel(QStringLiteral("LSlow Threshold (dB)"));
    m_threshold = MakeLevelField();
    m_autoStart = new QCheckBox(QStringLiteral("Enable auto start"));
    grid->addWidget(m_thresholdLabel, 6, 0);
    grid->addWidget(m_threshold, 6, 1);
    grid->addWidget(m_autoStart, 6, 2);

    auto* periodBox = new QGroupBox(QStringLiteral("Periods"));
    auto* periods = new QGridLayout(periodBox);
    m_userPeriod = new QComboBox;
    m_peakCountPeriod = new QComboBox;
    periods->addWidget(new QLabel(QStringLiteral("User Period Leq")), 0, 0);
    periods->addWidget(m_userPeriod, 0, 1);
    periods->addWidget(new QLabel(QStringLiteral("Period Peak Count")), 1, 0);
    periods->addWidget(m_peakCountPeriod, 1, 1);

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("&OK/Restart"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRemainingLeqDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(budgetBox);
    layout->addWidget(periodBox);
    layout->addWidget(buttons);

    connect(m_restartFinished, &QCheckBox::toggled, this, &CRemainingLeqDlg::ApplyRestartRule);
    connect(m_periodSync, &QCheckBox::toggled, this, &CRemainingLeqDlg::PeriodSyncToggled);
    // The level is read from the settings at the click, not when the dialog is built.
    connect(m_copyMaxLeq, &QPushButton::clicked, this,
            [this] { m_target->SetValue(m_context.settings->leqWarningLevel); });
}

void CRemainingLeqDlg::LoadFields()
{
    const SettingsRecord& settings = *m_context.settings;
    const RemainingLeqSettings budget = m_calculator.Settings();
    // The calculator keeps seconds and the field shows minutes: 5400 becomes 90.
    m_minutes->SetValue(static_cast<int>(budget.performanceTime / 60));
    m_useSchedule->setChecked(settings.useScheduledDurationForRemainingLeq != 0);
    m_restartAtLogStart->setChecked(settings.remainingLeqRestartAtLogStart != 0);
    m_periodSync->setChecked(settings.remainingLeqPeriodSync != 0);
    m_target->SetValue(budget.targetLeq);
    m_threshold->SetValue(budget.threshold);
    m_restartFinished->setChecked(budget.restartWhenFinished);
    m_autoStart->setChecked(budget.useThreshold);
    const bool britishGuideline = m_context.guideline == kGuidelineBritish ||
                                  m_context.guideline == kGuidelineBritishIndustrial;
    m_periodSync->setEnabled(britishGuideline);
    if (britishGuideline) {
        PeriodSyncToggled();
    }
    // A user period shorter than the log interval is raised to it: a stored 30 with an interval of
    // 45 becomes 45. No list entry matches that, so the list shows no selection and this member
    // carries the value to accept().
    m_userPeriodShown =
        std::max(settings.remainingLeqUserPeriod, WholeSeconds(settings.logInterval));
    const auto periods = PeriodList(settings.logInterval);
    FillItemList(m_userPeriod, periods);
    FillItemList(m_peakCountPeriod, periods);
    SelectPeriod(m_userPeriod, m_userPeriodShown);
    SelectPeriod(m_peakCountPeriod, settings.warningHistoryLength);
    // This has to follow the loading of both boxes. A stored threshold start, loaded after the
    // restart box, would otherwise stay checked beside it, and setChecked emits no signal when the
    // state does not change.
    ApplyRestartRule();
}

// findData returns -1 when no entry carries this number of seconds, and index -1 leaves the list
// without a selection, which ChosenPeriod recognises.
void CRemainingLeqDlg::SelectPeriod(QComboBox* list, std::uint32_t seconds)
{
    list->setCurrentIndex(list->findData(static_cast<std::int32_t>(seconds)));
}

// No selection means the value was not among the entries; the fallback keeps it, where the missing
// item data would convert to 0.
std::uint32_t CRemainingLeqDlg::ChosenPeriod(const QComboBox* list, std::uint32_t fallback)
{
    return list->currentIndex() >= 0 ? static_cast<std::uint32_t>(list->currentData().toInt())
                                     : fallback;
}

void CRemainingLeqDlg::ApplyRestartRule()
{
    // A budget that restarts by itself never waits for a threshold.
    const bool restarts = m_restartFinished->isChecked();
    if (restarts) {
        m_autoStart->setChecked(false);
    }
    // The threshold is disabled but not cleared, so its level survives and accept() still passes
    // it on.
    for (QWidget* field : {static_cast<QWidget*>(m_autoStart), static_cast<QWidget*>(m_threshold),
                           static_cast<QWidget*>(m_thresholdLabel)}) {
        field->setEnabled(!restarts);
    }
}

void CRemainingLeqDlg::PeriodSyncToggled()
{
    const bool synced = m_periodSync->isChecked() && m_periodSync->isEnabled();
    if (synced) {
        // The guideline period is in seconds: 3600 shows as 60 minutes. Switching the sync off
        // later leaves this number in the field and unlocks it.
        m_minutes->SetValue(static_cast<int>(m_context.guidelinePeriod / 60));
    }
    m_minutes->setEnabled(!synced);
}

void CRemainingLeqDlg::accept()
{
    SettingsRecord& settings = *m_context.settings;
    // The field's range ends at 10080 minutes, so the product is at most 604800 seconds and fits
    // in 32 bits.
    const RemainingLeqSettings budget{static_cast<std::uint32_t>(m_minutes->GetValue()) * 60u,
                                      m_target->GetValue(), m_restartFinished->isChecked(),
                                      m_threshold->GetValue(), m_autoStart->isChecked()};
    // The budget is reset on every OK, even when no field was changed.
    m_calculator.Reset(budget);
    const std::uint32_t userPeriod = ChosenPeriod(m_userPeriod, m_userPeriodShown);
    const std::uint32_t peakCountPeriod =
        ChosenPeriod(m_peakCountPeriod, settings.warningHistoryLength);
    // An OK that leaves both periods alone keeps the held peaks and the history. A user period
    // that LoadFields raised to the log interval counts as a change here.
    if (userPeriod != settings.remainingLeqUserPeriod ||
        peakCountPeriod != settings.warningHistoryLength) {
        settings.remainingLeqUserPeriod = userPeriod;
        settings.warningHistoryLength = peakCountPeriod;
        m_calculator.SetUserPeriod(userPeriod);
        // The settings already hold the new periods when the hook runs, so it can read them.
        // Calling an empty std::function would throw, hence the test.
        if (m_context.resetPeakHoldsAndHistory) {
            m_context.resetPeakHoldsAndHistory();
        }
    }
    settings.useScheduledDurationForRemainingLeq = m_useSchedule->isChecked() ? 1 : 0;
    settings.remainingLeqRestartAtLogStart = m_restartAtLogStart->isChecked() ? 1 : 0;
    // A box that is disabled for the guideline in force keeps its check mark, so the stored flag
    // survives an OK.
    settings.remainingLeqPeriodSync = m_periodSync->isChecked() ? 1 : 0;
    QDialog::accept();
}

}  // namespace quorvant
