/*
 * Edits a time span held in m_start and m_end through two pickers, a duration field and jump
 * buttons. Each handler first settles the span and then writes it back to the controls with the
 * Show methods, which block the picker signals so that the handlers do not call each other. In
 * duration mode the stop time follows from start and duration; in stop time mode both ends are
 * picked. Apply and the jump buttons pass the span to the callback while the dialog stays open,
 * and OK stores duration and mode in the registry, where the constructor finds them again.
 */
#include "display/graph/CZoomLog.h"

#include <QDateTime>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

#include "core/qt/GRegistry.h"
#include "display/GIntSpinButton.h"
#include "display/graph/IZoomLogCallback.h"

namespace quorvant {

namespace {

const QString kZoomKey = QStringLiteral("Settings\\LogFrame\\Zoom");
const QString kDurationValue = QStringLiteral("Duration");
const QString kDurationModeValue = QStringLiteral("Sel Duration");
constexpr std::int64_t kMinute = 60;

QDateTimeEdit* MakePicker()
{
    auto* picker = new QDateTimeEdit;
    // With the time alone the picker cannot leave the day it starts on, and logs run for days.
    picker->setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return picker;
}

// The result is in local time, which is what the pickers show; toSecsSinceEpoch() in the handlers
// turns it back into the same absolute seconds.
QDateTime AsDateTime(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds);
}

}  // namespace

CZoomLog::CZoomLog(std::int64_t earliest, std::int64_t latest, std::int64_t selectionStart,
                   std::int64_t selectionEnd, IZoomLogCallback* callback, QWidget* parent)
    : QDialog(parent), m_earliest(earliest), m_latest(latest), m_callback(callback)
{
    setWindowTitle(QStringLiteral("Zoom"));
    BuildControls();
    // A selection start counts only if it leaves a minute before the end of the log. With a log
    // from 0 to 3600, a start of 3550 lies past 3540 and is replaced by 0.
    m_start = selectionStart >= earliest && selectionStart <= latest - kMinute ? selectionStart
                                                                               : earliest;
    m_end = selectionEnd >= m_start + kMinute && selectionEnd <= latest ? selectionEnd : latest;
    LoadSettings();
    // Whole minutes, rounded down: a log of 3630 s allows 60. A log shorter than a minute would
    // give 0, so the lower bound of 1 keeps the field's range from being empty.
    const int longest = static_cast<int>(std::max<std::int64_t>((latest - earliest) / kMinute, 1));
    m_duration->SetRange(1, longest);
    // The stored duration may come from a longer log: 1440 minutes become 60 in a log of one hour.
    // This also keeps m_latest - Seconds() from falling before the start of a log that lasts a
    // minute or more.
    m_minutes = std::min(m_minutes, longest);
    m_duration->SetValue(m_minutes);
    m_end = std::min(latest - kMinute, m_start + Seconds());
    {
        // Setting a range can move a picker's value, and its signal is already connected.
        // Unblocked, StartPicked would replace m_start with the picker's own initial date.
        const QSignalBlocker a(m_startPicker);
        const QSignalBlocker b(m_stopPicker);
        m_startPicker->setDateTimeRange(AsDateTime(earliest), AsDateTime(latest - kMinute));
        m_stopPicker->setDateTimeRange(AsDateTime(earliest + kMinute), AsDateTime(latest));
    }
    ShowStart();
    ShowStop();
    if (m_durationMode) {
        // setChecked() does not emit clicked(), the signal BuildControls connects, so the mode is
        // entered by an explicit call.
        m_durationRadio->setChecked(true);
        EnterDurationMode();
    } else {
        m_stopMode->setChecked(true);
        EnterStopTimeMode();
    }
    m_apply->setEnabled(m_callback != nullptr);
}

void CZoomLog::BuildControls()
{
    m_startPicker = MakePicker();
    m_stopPicker = MakePicker();
    m_stopMode = new QRadioButton(QStringLiteral("&Stop time:"));
    m_durationRadio = new QRadioButton(QStringLiteral("&Duration (min):"));
    m_duration = new GIntSpinButton;
    m_jumpLabel = new QLabel(QStringLiteral("Jump:"));
    // The position in this list is the index handed to Jump(), whose switch relies on the same
    // order.
    const char* const jumpTexts[] = {"&|<", "&<", "&>", ">|"};
    auto* jumpRow = new QHBoxLayout;
    jumpRow->addWidget(m_jumpLabel);
    for (int i = 0; i < 4; ++i) {
        m_jumps[i] = new QPushButton(QString::fromLatin1(jumpTexts[i]));
        // Enter then goes to the dialog's default button even while a jump button has the focus.
        m_jumps[i]->setAutoDefault(false);
        jumpRow->addWidget(m_jumps[i]);
        connect(m_jumps[i], &QPushButton::clicked, this, [this, i] { Jump(i); });
    }
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Start time:")), 0, 0);
    grid->addWidget(m_startPicker, 0, 1);
    grid->addWidget(m_stopMode, 1, 0);
    grid->addWidget(m_stopPicker, 1, 1);
    grid->addWidget(m_durationRadio, 2, 0);
    grid->addWidget(m_duration, 2, 1);
    grid->addLayout(jumpRow, 3, 0, 1, 2);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_apply = buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::ApplyRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CZoomLog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CZoomLog::reject);
    connect(m_apply, &QPushButton::clicked, this, &CZoomLog::Apply);
    // Installing the layout makes the dialog the parent of the widgets in it and in the nested
    // grid, which is why they are created without one.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    // clicked() reports the user's choice alone; toggled() would also fire for the button that is
    // being switched off.
    connect(m_durationRadio, &QRadioButton::clicked, this, &CZoomLog::EnterDurationMode);
    connect(m_stopMode, &QRadioButton::clicked, this, &CZoomLog::EnterStopTimeMode);
    connect(m_startPicker, &QDateTimeEdit::dateTimeChanged, this, &CZoomLog::StartPicked);
    connect(m_stopPicker, &QDateTimeEdit::dateTimeChanged, this, &CZoomLog::StopPicked);
    connect(m_duration, &GIntSpinButton::Edited, this, &CZoomLog::DurationEdited);
}

// Without the key or the duration, the defaults from the class stay, and a mode stored without a
// duration is not read either.
void CZoomLog::LoadSettings()
{
    GRegistry registry;
    if (!registry.Open(RegistryRoot::CurrentUser, kZoomKey, false)) {
        return;
    }
    int minutes = 0;
    if (!registry.ReadInt(kDurationValue, minutes)) {
        return;
    }
    // Zero or a negative number becomes 1 here; the upper limit depends on the log and is applied
    // by the constructor.
    m_minutes = std::max(minutes, 1);
    bool durationMode = true;
    if (registry.ReadBool(kDurationModeValue, durationMode)) {
        m_durationMode = durationMode;
    }
}

void CZoomLog::SaveSettings() const
{
    GRegistry registry;
    if (registry.Open(RegistryRoot::CurrentUser, kZoomKey, true)) {
        registry.WriteInt(kDurationValue, m_minutes);
        registry.WriteBool(kDurationModeValue, m_durationMode);
    }
}

void CZoomLog::SelectMode(bool durationMode)
{
    m_durationMode = durationMode;
    m_stopPicker->setEnabled(!durationMode);
    m_duration->setEnabled(durationMode);
    m_jumpLabel->setEnabled(durationMode);
    for (QPushButton* jump : m_jumps) {
        jump->setEnabled(durationMode);
    }
}

void CZoomLog::EnterDurationMode()
{
    SelectMode(true);
    // A span that would run past the log keeps its length and moves back. With the log ending at
    // 3600 and 15 minutes set, a start of 3000 becomes 2700 and the end 3600.
    if (m_latest - Seconds() < m_start) {
        m_start = m_latest - Seconds();
    }
    m_end = m_start + Seconds();
    ShowStart();
    ShowStop();
}

// The span itself stays as it was, so editing goes on from the times last shown.
void CZoomLog::EnterStopTimeMode()
{
    SelectMode(false);
}

void CZoomLog::StartPicked()
{
    m_start = m_startPicker->dateTime().toSecsSinceEpoch();
    // In stop time mode the start has to stay a minute before the end: with the end at 3600, a
    // picked 3580 is taken back to 3540.
    const std::int64_t limit = m_durationMode ? m_latest - Seconds() : m_end - kMinute;
    if (m_start > limit) {
        m_start = m_end - kMinute;
        ShowStart();
    }
    if (m_durationMode) {
        m_end = m_start + Seconds();
        ShowStop();
        ShowDuration();
    }
}

void CZoomLog::StopPicked()
{
    m_end = m_stopPicker->dateTime().toSecsSinceEpoch();
    // The start holds and the end gives way: with a start of 1000, a picked stop of 1030 becomes
    // 1060.
    if (m_end < m_start + kMinute) {
        m_end = m_start + kMinute;
        ShowStop();
    }
}

void CZoomLog::DurationEdited()
{
    m_minutes = m_duration->GetValue();
    const std::int64_t end = std::min(m_start + Seconds(), m_latest - kMinute);
    m_end = end;
    if (end < m_start) {
        m_start = end - kMinute;
        ShowStart();
    }
    // The field is rewritten from the resulting span, so a duration cut short by the end of the
    // log shows what is left of it.
    ShowDuration();
    ShowStop();
}

// Moves the span by one whole duration or to either end of the log. A step that would leave the
// log returns before anything is changed or applied: with 15 minutes set and a start of 600 in a
// log from 0, stepping back would give -300.
void CZoomLog::Jump(int index)
{
    const std::int64_t pickerStart = m_startPicker->dateTime().toSecsSinceEpoch();
    std::int64_t start = m_start;
    switch (index) {
        case 0:
            start = m_earliest;
            break;
        case 1:
            start = pickerStart - Seconds();
            if (start < m_earliest) {
                return;
            }
            break;
        case 2:
            start = pickerStart + Seconds();
            if (start > m_latest - Seconds()) {
                return;
            }
            break;
        default:
            start = m_latest - Seconds();
            break;
    }
    m_start = start;
    m_end = m_start + Seconds();
    ShowStart();
    ShowStop();
    // The callback gets the new span at once, without a press of Apply.
    Apply();
}

void CZoomLog::Apply()
{
    if (m_callback != nullptr) {
        m_callback->ApplyZoomSpan(m_start, m_end);
    }
}

void CZoomLog::accept()
{
    // SaveSettings writes m_minutes, so the field has to be read before it. Cancel does not come
    // through here and stores nothing.
    m_minutes = m_duration->GetValue();
    SaveSettings();
    QDialog::accept();
}

void CZoomLog::ShowStart()
{
    // Without the blocker, setDateTime() would call StartPicked in the middle of the handler that
    // is updating the span.
    const QSignalBlocker blocker(m_startPicker);
    m_startPicker->setDateTime(AsDateTime(m_start));
}

void CZoomLog::ShowStop()
{
    const QSignalBlocker blocker(m_stopPicker);
    m_stopPicker->setDateTime(AsDateTime(m_end));
}

// Rounds down to whole minutes, so a span of 1790 s shows 29, and one below a minute shows 1.
void CZoomLog::ShowDuration()
{
    // The duration shown is the one the next step uses.
    m_minutes = std::max(static_cast<int>((m_end - m_start) / kMinute), 1);
    m_duration->SetValue(m_minutes);
}

}  // namespace quorvant
