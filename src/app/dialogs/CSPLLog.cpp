/*
 * Edits the logging, warning, correction and stop-password values of a settings record. The
 * constructor copies the record, builds the widgets, fills them and then connects the fields that
 * influence each other. On OK, accept checks the password pair, puts the password into the copy
 * and then the other fields. The caller afterwards calls Store, which writes the edited fields
 * into a record of its own. Until then the caller's settings are untouched.
 */
#include "app/dialogs/CSPLLog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

#include "app/dialogs/DialogLayout.h"
#include "core/FixedText.h"
#include "core/IMessageSink.h"
#include "display/GFloatSpinButton.h"

namespace quorvant {
namespace {

// Serves as two limits: the number of characters a password field takes and the number of UTF-8
// bytes PasswordProblem allows.
constexpr int kPasswordLength = 63;
constexpr int kMinimumPasswordLength = 4;

// The length set here counts characters, not bytes, so a text that fits the field can still be too
// long to store; PasswordProblem makes that check.
QLineEdit* MakePasswordField()
{
    auto* field = new QLineEdit;
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(kPasswordLength);
    return field;
}

}  // namespace

// The order matters: loading needs the widgets to exist, and connecting the couplings last keeps
// loaded values from adjusting one another. The message sink is held by reference and must outlive
// the dialog.
CSPLLog::CSPLLog(const SettingsRecord& record, IMessageSink& messages, QWidget* parent)
    : QDialog(parent), m_record(record), m_messages(messages)
{
    setWindowTitle(QStringLiteral("Level Meter & Log"));
    BuildLayout();
    LoadFields();
    ConnectCouplings();
}

void CSPLLog::BuildLayout()
{
    auto* logBox = new QGroupBox(QStringLiteral("Log"));
    auto* logGrid = new QGridLayout(logBox);
    m_logInterval = new QComboBox;
    // The number beside each text is what the record holds; LoadFields selects an entry by it and
    // StoreFields reads it back, so texts may be reworded but numbers may not change.
    FillList(m_logInterval, {{" 1 second", 1}, {" 10 seconds", 10}});
    m_reportInterval = new QComboBox;
    // A report interval of 0 stands for following the log interval.
    FillList(m_reportInterval, {{" Same as \"Log Interval\"", 0}, {" 1 second", 1}});
    AddTimeSpanEntries(m_reportInterval);
    logGrid->addWidget(new QLabel(QStringLiteral("Log Interval")), 0, 0);
    logGrid->addWidget(m_logInterval, 0, 1);
    logGrid->addWidget(new QLabel(QStringLiteral("Report Interval")), 1, 0);
    logGrid->addWidget(m_reportInterval, 1, 1);
    m_lmaxReadingTime =
        AddDecimalField(logGrid, 2, QStringLiteral("Lmax Reading Time (s)"), 0.1, 10.0, 0.1);

    auto* warningBox = new QGroupBox(QStringLiteral("Warning Levels"));
    auto* warningGrid = new QGridLayout(warningBox);
    m_leqWarning =
        AddDecimalField(warningGrid, 0, QStringLiteral("Leq Warning Level (dB)"), 0, 200, 0.1);
    m_lmaxWarning =
        AddDecimalField(warningGrid, 1, QStringLiteral("Lmax Warning Level (dB)"), 0, 200, 0.1);
    m_peakWarning =
        AddDecimalField(warningGrid, 2, QStringLiteral("LCpeak Warning Level (dB)"), 0, 200, 0.1);
    auto* subtract = new QPushButton(QStringLiteral("<- Subtract MU"));
    // The button sits beside the Lmax row, yet it lowers all three warning levels.
    warningGrid->addWidget(subtract, 1, 2);
    connect(subtract, &QPushButton::clicked, this, &CSPLLog::SubtractUncertainty);

    auto* correctionBox = new QGroupBox(QStringLiteral("Correction"));
    auto* correctionGrid = new QGridLayout(correctionBox);
    m_leqCorrection =
        AddDecimalField(correctionGrid, 0, QStringLiteral("Leq Correction (dB)"), -100, 100, 0.1);
    m_levelCorrection = AddDecimalField(correctionGrid, 1, QStringLiteral("L/Lmax Correction (dB)"),
                                        -100, 100, 0.1);
    m_uncertainty = AddDecimalField(
        correctionGrid, 2, QStringLiteral("Measurement Uncertainty (\u00b1dB)"), 0, 20, 0.1);
    m_showCorrected = new QCheckBox(QStringLiteral("Show corrected reading."));
    correctionGrid->addWidget(m_showCorrected, 3, 0, 1, 2);

    auto* passwordBox = new QGroupBox(QStringLiteral("Stop Password"));
    auto* passwordGrid = new QGridLayout(passwordBox);
    m_passwordRequired = new QCheckBox(QStringLiteral("Require password when log is stopped."));
    m_password1 = MakePasswordField();
    m_password2 = MakePasswordField();
    m_calibrationRequired =
        new QCheckBox(QStringLiteral("Require mic calibration before/after log."));
    passwordGrid->addWidget(m_passwordRequired, 0, 0, 1, 2);
    passwordGrid->addWidget(new QLabel(QStringLiteral("Enter Password")), 1, 0);
    passwordGrid->addWidget(m_password1, 1, 1);
    passwordGrid->addWidget(new QLabel(QStringLiteral("Re-enter Password")), 2, 0);
    passwordGrid->addWidget(m_password2, 2, 1);
    passwordGrid->addWidget(m_calibrationRequired, 3, 0, 1, 2);
    connect(m_passwordRequired, &QCheckBox::toggled, this, &CSPLLog::UpdatePasswordFields);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSPLLog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSPLLog::reject);

    auto* columns = new QGridLayout;
    columns->addWidget(logBox, 0, 0);
    columns->addWidget(warningBox, 1, 0);
    columns->addWidget(correctionBox, 0, 1);
    columns->addWidget(passwordBox, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);
}

// Fills the widgets from the dialog's copy of the record; StoreFields is its counterpart, so a
// field added to one has to be added to the other.
void CSPLLog::LoadFields()
{
    // The list entries carry whole numbers, so the stored interval is rounded to find its entry:
    // 9.6 would select 10.
    SelectByData(m_logInterval, static_cast<int>(std::lround(m_record.logInterval)));
    SelectByData(m_reportInterval, static_cast<int>(m_record.reportInterval));
    m_lmaxReadingTime->SetValue(m_record.lmaxReadingTime);
    m_leqWarning->SetValue(m_record.leqWarningLevel);
    m_lmaxWarning->SetValue(m_record.lmaxWarningLevel);
    m_peakWarning->SetValue(m_record.lcPeakWarningLevel);
    m_leqCorrection->SetValue(m_record.leqCorrection);
    m_levelCorrection->SetValue(m_record.levelCorrection);
    m_uncertainty->SetValue(m_record.measurementUncertainty);
    // The record says when to hide the correction and the box says when to show it, so the value
    // is turned round here and again in StoreFields.
    m_showCorrected->setChecked(m_record.hideCorrection == 0);
    m_passwordRequired->setChecked(m_record.stopPasswordRequired != 0);
    m_calibrationRequired->setChecked(m_record.micCalibrationRequired != 0);
    // Both fields get the stored password, so pressing OK without touching them passes the
    // comparison in PasswordProblem.
    const QString stored = QString::fromStdString(GetFixedText(m_record.stopPassword));
    m_password1->setText(stored);
    m_password2->setText(stored);
    // Needed because setChecked raises toggled just on a change: a record without the requirement
    // leaves the box unchecked as created, and the password fields would stay enabled.
    UpdatePasswordFields();
}

// Links fields that depend on each other. A new Leq correction is copied to the L/Lmax correction,
// but not the other way, so the second can still be set on its own afterwards.
void CSPLLog::ConnectCouplings()
{
    connect(m_leqCorrection, &GFloatSpinButton::Edited, this,
            [this] { m_levelCorrection->SetValue(m_leqCorrection->GetValue()); });
    // These two handlers keep the Lmax warning at or below the peak warning, and the field just
    // edited wins. With a peak of 115, raising Lmax to 120 lifts the peak to 120; lowering the
    // peak to 110 then brings Lmax down to 110.
    connect(m_lmaxWarning, &GFloatSpinButton::Edited, this, [this] {
        const double lmax = m_lmaxWarning->GetValue();
        if (lmax > m_peakWarning->GetValue()) {
            m_peakWarning->SetValue(lmax);
        }
    });
    connect(m_peakWarning, &GFloatSpinButton::Edited, this, [this] {
        const double peak = m_peakWarning->GetValue();
        if (peak < m_lmaxWarning->GetValue()) {
            m_lmaxWarning->SetValue(peak);
        }
    });
}

// Disabling leaves the typed text in place, so switching the requirement off and on again loses
// nothing while the dialog is open.
void CSPLLog::UpdatePasswordFields()
{
    const bool required = m_passwordRequired->isChecked();
    m_password1->setEnabled(required);
    m_password2->setEnabled(required);
}

// Works on the values now in the fields, so each press subtracts again: with an uncertainty of
// 1.5, a level of 85 becomes 83.5 and then 82.
void CSPLLog::SubtractUncertainty()
{
    const double uncertainty = m_uncertainty->GetValue();
    for (GFloatSpinButton* field : {m_lmaxWarning, m_leqWarning, m_peakWarning}) {
        field->SetValue(field->GetValue() - uncertainty);
    }
}

// Finds a number field by its control number; an unknown number gives a null pointer, which the
// caller must expect.
GFloatSpinButton* CSPLLog::Field(int controlId) const
{
    switch (controlId) {
        case 1035:
            return m_lmaxReadingTime;
        case 1037:
            return m_leqWarning;
        case 1039:
            return m_lmaxWarning;
        case 1062:
            return m_peakWarning;
        case 1041:
            return m_leqCorrection;
        case 1043:
            return m_levelCorrection;
        case 1045:
            return m_uncertainty;
        default:
            return nullptr;
    }
}

// Reports the first problem found, in the order mismatch, too short, too long. The two texts are
// equal once the first test is passed, so the later tests look at one of them.
QString CSPLLog::PasswordProblem(const QString& first, const QString& second)
{
    if (first != second) {
        return QStringLiteral("Both passwords must be the same!");
    }
    // The minimum counts characters while the maximum below counts bytes: 32 letters of two bytes
    // each make 64 bytes and are refused, 31 make 62 and pass.
    if (first.size() < kMinimumPasswordLength) {
        return QStringLiteral("You must enter a password with at least 4 characters!");
    }
    // Kept as UTF-8 in a field of 63 bytes: letters such as "\u00e4" take two of them, and a
    // password cut to fit could never be entered again.
    if (first.toUtf8().size() > kPasswordLength) {
        return QStringLiteral(
            "The password is too long!\n\nIt may have at most 63 characters, fewer when it "
            "has letters such as \u00e5, \u00e4 or \u00f6 (these count twice).");
    }
    return QString();
}

// The password is checked before anything is written, so after an error m_record is unchanged and
// the dialog stays open.
void CSPLLog::accept()
{
    if (m_passwordRequired->isChecked()) {
        const QString problem = PasswordProblem(m_password1->text(), m_password2->text());
        if (!problem.isEmpty()) {
            m_messages.ShowError(problem.toStdString());
            return;
        }
        SetWholeFixedText(m_record.stopPassword, m_password1->text().toStdString());
    } else {
        // Switching the requirement off also drops the stored password, whatever the two disabled
        // fields still contain.
        SetFixedText(m_record.stopPassword, "");
    }
    StoreFields(m_record);
    QDialog::accept();
}

// To be called after OK: the other fields come straight from the widgets, but the password comes
// from m_record, where accept puts it once checked. Called earlier, it would pair new fields with
// the old password.
void CSPLLog::Store(SettingsRecord& settings) const
{
    StoreFields(settings);
    // Copies the whole array, so bytes of a longer password held before cannot remain behind a
    // shorter one.
    std::memcpy(settings.stopPassword, m_record.stopPassword, sizeof settings.stopPassword);
}

// Shared by accept and Store. It leaves out the password, which needs the check in accept first,
// and touches no other part of the record.
void CSPLLog::StoreFields(SettingsRecord& record) const
{
    record.logInterval = m_logInterval->currentData().toInt();
    record.reportInterval = static_cast<std::uint32_t>(m_reportInterval->currentData().toInt());
    record.lmaxReadingTime = m_lmaxReadingTime->GetValue();
    record.leqWarningLevel = m_leqWarning->GetValue();
    record.lmaxWarningLevel = m_lmaxWarning->GetValue();
    record.lcPeakWarningLevel = m_peakWarning->GetValue();
    record.leqCorrection = m_leqCorrection->GetValue();
    record.levelCorrection = m_levelCorrection->GetValue();
    record.measurementUncertainty = m_uncertainty->GetValue();
    record.hideCorrection = m_showCorrected->isChecked() ? 0 : 1;
    record.stopPasswordRequired = m_passwordRequired->isChecked() ? 1 : 0;
    record.micCalibrationRequired = m_calibrationRequired->isChecked() ? 1 : 0;
}

}  // namespace quorvant
