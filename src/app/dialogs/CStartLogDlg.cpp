/*
 * Collects what is needed to start a log: event details, the file name and a schedule, which it
 * loads from and stores to the two records its context points to. Switches that exclude each other
 * are handled by signal handlers, connected after loading. OK and Apply share one path:
 * CheckFileName completes and tests the name, the optional beforeStore hook runs, and StoreFields
 * writes both records. OK then closes the dialog; Apply leaves it open.
 */
#include "app/dialogs/CStartLogDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

#include "app/dialogs/CStoredTextField.h"
#include "app/dialogs/CTemperatureField.h"
#include "app/dialogs/FileDialogs.h"
#include "app/dialogs/ScheduleTime.h"
#include "core/FixedText.h"
#include "core/IMessageSink.h"
#include "core/TextCodec.h"
#include "display/GFloatSpinButton.h"
#include "display/GIntSpinButton.h"

namespace quorvant {
namespace {

constexpr int kDay = 86400;
// In seconds; a stop time closer to the start than this is moved away from it.
constexpr int kShortestDuration = 60;
// Limits the characters typed into the field; CheckFileName separately limits the bytes, which can
// be more.
constexpr int kLongestLogPath = 259;
const QString kLogSuffix = QStringLiteral("leq");

QTimeEdit* MakeTimePicker()
{
    auto* picker = new QTimeEdit;
    picker->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    return picker;
}

// Event and place are kept in the record as Windows-1252 and shown as Unicode, and ToRecord goes
// the other way. The file name does not pass through this pair, as it is kept as UTF-8.
QString FromRecord(const std::string& stored)
{
    return QString::fromStdString(Cp1252ToUtf8(stored));
}
std::string ToRecord(const QString& text)
{
    return Utf8ToCp1252(text.toStdString());
}

}  // namespace

// The context's settings and info pointers are used without a null test here and on every store,
// so both records must exist for as long as the dialog does. Loading comes before connecting so
// that stored values do not set off the handlers; UpdateInterlocks is therefore called once by
// hand.
CStartLogDlg::CStartLogDlg(StartLogContext context, IMessageSink& messages, QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_messages(messages)
{
    setWindowTitle(QStringLiteral("Start Logging"));
    BuildLayout();
    LoadFields();
    ConnectInterlocks();
    UpdateInterlocks();
}

void CStartLogDlg::BuildLayout()
{
    m_event = new CStoredTextField;
    m_place = new CStoredTextField;
    m_temperature = new CTemperatureField;
    m_weather = new QCheckBox(QStringLiteral("Enable Logging of weather data."));
    m_fileName = new QLineEdit;  // typed or chosen with Browse; checked alike on OK
    m_fileName->setMaxLength(kLongestLogPath);
    m_fileName->setMinimumWidth(280);
    m_browse = new QPushButton(QStringLiteral("&Browse"));
    m_appendEvent = new QCheckBox(QStringLiteral("Append event above to the filename."));
    m_appendDate = new QCheckBox(QStringLiteral("Append start date to the filename."));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Event"), m_event);
    form->addRow(QStringLiteral("Place"), m_place);
    form->addRow(QStringLiteral("Start Temperature"), m_temperature);
    form->addRow(QString(), m_weather);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(m_fileName, 1);
    fileRow->addWidget(m_browse);
    form->addRow(QStringLiteral("Filename"), fileRow);
    form->addRow(QString(), m_appendEvent);
    form->addRow(QString(), m_appendDate);

    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("&OK/Start"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    QPushButton* apply = buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::ApplyRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CStartLogDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CStartLogDlg::reject);
    // The result of Apply is dropped here; after a failure CheckFileName has already shown the
    // message.
    connect(apply, &QPushButton::clicked, this, &CStartLogDlg::Apply);
    connect(m_browse, &QPushButton::clicked, this, &CStartLogDlg::Browse);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(BuildScheduleBox());
    layout->addWidget(buttons);
}

QWidget* CStartLogDlg::BuildScheduleBox()
{
    m_startTime = MakeTimePicker();
    m_stopTime = MakeTimePicker();
    m_stopTimeEnabled = new QCheckBox(QStringLiteral("Enable &stop time"));
    m_scheduler = new QCheckBox(QStringLiteral("&Enable Scheduler"));
    m_autoStart = new QCheckBox(QStringLiteral("Au&to start log at application startup."));
    m_thresholdStart = new QCheckBox(QStringLiteral("Auto start using level threshold."));
    m_threshold = new GFloatSpinButton;
    m_threshold->SetRange(0.0, 200.0, 1.0, 0);
    m_restartHours = new GIntSpinButton;
    m_restartHours->SetRange(1, 48);

    auto* box = new QGroupBox(QStringLiteral("Schedule"));
    auto* form = new QFormLayout(box);
    form->addRow(QString(), m_scheduler);
    form->addRow(QStringLiteral("Start time"), m_startTime);
    auto* stopRow = new QHBoxLayout;
    stopRow->addWidget(m_stopTime, 1);
    stopRow->addWidget(m_stopTimeEnabled);
    form->addRow(QStringLiteral("Stop time"), stopRow);
    form->addRow(QString(), m_autoStart);
    form->addRow(QString(), m_thresholdStart);
    form->addRow(QStringLiteral("LSlow Threshold (dB)"), m_threshold);
    form->addRow(QStringLiteral("Restart Every (hours)"), m_restartHours);
    return box;
}

// Fills the widgets from the context's records; StoreFields is the reverse. The two must agree on
// units, such as seconds in the record against hours on screen.
void CStartLogDlg::LoadFields()
{
    const SettingsRecord& settings = *m_context.settings;
    const LogInfoRecord& info = *m_context.info;
    m_event->setText(FromRecord(GetFixedText(info.event)));
    m_place->setText(FromRecord(GetFixedText(info.place)));
    m_temperature->SetFahrenheit(m_context.fahrenheit);
    m_temperature->SetCelsius(info.startTemperature);
    m_weather->setEnabled(m_context.weatherSensors);
    // Without sensors the box is shown unchecked whatever the setting says, and storing then
    // writes 0.
    m_weather->setChecked(m_context.weatherSensors && settings.logWeather != 0);
    m_fileName->setText(QString::fromStdString(GetFixedText(settings.logBaseName)));
    m_appendEvent->setChecked((settings.nameAndStartupFlags & kFlagAppendEvent) != 0);
    m_appendDate->setChecked((settings.nameAndStartupFlags & kFlagAppendDate) != 0);
    m_autoStart->setChecked((settings.nameAndStartupFlags & kFlagAutoLogStartAtStartup) != 0);
    m_scheduler->setChecked(settings.schedulerEnabled != 0);
    m_thresholdStart->setChecked(settings.autoStartOnThreshold != 0);
    m_threshold->SetValue(settings.slowThreshold);
    const QTime start = LocalFromStoredStart(settings.scheduledStart);
    // The picker holds a time of day, so whole days are dropped: 90000 seconds become 3600.
    // Anything under a minute, including the 0 that stands for no stop time, places the stop time
    // 60 seconds after the start.
    const int stopAfter = settings.scheduledDuration > 59
                              ? static_cast<int>(settings.scheduledDuration % kDay)
                              : kShortestDuration;
    m_startTime->setTime(start);
    // Adding seconds to a QTime wraps at midnight: a start of 23:00 with 5400 seconds shows a stop
    // of 00:30.
    m_stopTime->setTime(start.addSecs(stopAfter));
    m_stopTimeEnabled->setChecked(settings.scheduledDuration != 0);
    m_restartHours->SetValue(static_cast<int>(settings.restartInterval / 3600));
}

// The scheduler and the threshold start switch each other off, and starting at application startup
// switches the stop time off. Clearing a box raises its own toggled signal, but with on false that
// handler clears nothing more, so the calls come to an end.
void CStartLogDlg::ConnectInterlocks()
{
    connect(m_scheduler, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            m_thresholdStart->setChecked(false);
        }
        // Runs the full schedule check, not just UpdateInterlocks, because switching the scheduler
        // on can bring the limit on the restart hours into force.
        OnScheduleChanged();
    });
    connect(m_thresholdStart, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            m_scheduler->setChecked(false);
        }
        UpdateInterlocks();
    });
    connect(m_autoStart, &QCheckBox::toggled, this, [this](bool on) {
        if (on) {
            m_stopTimeEnabled->setChecked(false);
        }
        UpdateInterlocks();
    });
    connect(m_stopTimeEnabled, &QCheckBox::toggled, this, &CStartLogDlg::OnScheduleChanged);
    connect(m_startTime, &QTimeEdit::timeChanged, this, &CStartLogDlg::OnScheduleChanged);
    connect(m_stopTime, &QTimeEdit::timeChanged, this, &CStartLogDlg::OnScheduleChanged);
}

// Sets which widgets can be used and changes no values, so it may be called at any time after they
// are built. The stop time needs both the scheduler and its own box.
void CStartLogDlg::UpdateInterlocks()
{
    const bool scheduler = m_scheduler->isChecked();
    m_startTime->setEnabled(scheduler);
    m_stopTimeEnabled->setEnabled(scheduler && !m_autoStart->isChecked());
    m_stopTime->setEnabled(scheduler && m_stopTimeEnabled->isChecked());
    m_threshold->setEnabled(m_thresholdStart->isChecked());
}

// A stop earlier than the start is taken as the next day: 22:00 to 06:00 is -57600 seconds, plus
// 86400 gives 28800, or eight hours. Equal times give the minimum of 60 seconds, not a full day.
int CStartLogDlg::DurationSeconds(const QTime& start, const QTime& stop)
{
    int duration = start.secsTo(stop);
    if (duration < 0) {
        duration += kDay;
    }
    return std::max(duration, kShortestDuration);
}

// Keeps the stop time more than a moment after the start and the restart interval within the
// logging time, after each change to the schedule.
void CStartLogDlg::OnScheduleChanged()
{
    UpdateInterlocks();
    const int span = m_startTime->time().secsTo(m_stopTime->time());
    const int duration = DurationSeconds(m_startTime->time(), m_stopTime->time());
    // Adding a day before the remainder keeps it from being negative across midnight. From
    // 23:59:30 to 00:00:10 the span is -86360, which gives 40, so the stop moves to 00:00:30. The
    // duration worked out above is already raised to 60 and still fits the moved time.
    if ((span + kDay) % kDay <= kShortestDuration) {
        // Without the blocker, setting the time would raise timeChanged and enter this method
        // again from within.
        const QSignalBlocker quiet(m_stopTime);
        m_stopTime->setTime(m_startTime->time().addSecs(kShortestDuration));
    }
    // Without a stop time in force there is no duration to keep the restarts within.
    if (!m_scheduler->isChecked() || !m_stopTimeEnabled->isChecked()) {
        return;
    }
    // Whole hours are rounded down, with 1 as the least: 28800 seconds allow 8 hours, 5400 allow
    // 1, and so does anything shorter. A larger value in the field is lowered to this; a smaller
    // one is left alone.
    const int hours = std::max(1, duration / 3600);
    if (m_restartHours->GetValue() > hours) {
        m_restartHours->SetValue(hours);
    }
}

// Starts from the name in the field if that is a full path, otherwise from the log folder. The
// choice is just put into the field; it is tested on OK or Apply like a typed name.
void CStartLogDlg::Browse()
{
    const QString named = m_fileName->text();
    const QString chosen =
        AskFileToSave(this, QStringLiteral("Start Logging"),
                      QFileInfo(named).isAbsolute() ? named : m_context.logFolder,
                      QStringLiteral("Logfile (*.leq)"), kLogSuffix, false);
    // An empty result means that nothing was chosen, and the earlier name stays.
    if (!chosen.isEmpty()) {
        SetFileName(chosen);
    }
}

void CStartLogDlg::SetFileName(const QString& path)
{
    m_fileName->setText(path);
}

// A typed name is held to what Browse gives: a full path to a file in a folder that exists,
// with the log extension added when none was typed.
bool CStartLogDlg::CheckFileName()
{
    // Works on a copy of the text and writes it back at the end, so a failed check does not leave
    // a half-completed name in the field.
    QString path = m_fileName->text();
    if (path.isEmpty()) {
        m_messages.ShowError("You must select a filename!");
        m_browse->setFocus();
        return false;
    }
    const QFileInfo file(path);
    // A relative name is refused because it would depend on the current directory, and a path
    // ending in a slash because it names no file.
    if (!file.isAbsolute() || file.fileName().isEmpty() || file.isDir() ||
        !file.absoluteDir().exists()) {
        m_messages.ShowError("The selected filename path is invalid!\n\nPlease change it.");
        m_fileName->clear();
        m_browse->setFocus();
        return false;
    }
    if (file.suffix().isEmpty()) {
        // A name such as "run1" becomes "run1.leq", while "run1.txt" keeps its own extension. This
        // comes before the length test so that the added characters are counted.
        path += QLatin1Char('.') + kLogSuffix;
    }
    // The name is kept as UTF-8 in a field of 259 bytes; a cut name would be another file.
    if (path.toUtf8().size() >= static_cast<qsizetype>(kLogPathSize)) {
        m_messages.ShowError("The filename is to long, please change to a shorter filename!");
        // The name stays in the field here, unlike after an invalid path, so that it can be
        // shortened.
        m_browse->setFocus();
        return false;
    }
    // StoreFields reads the name from the field, so the completed path has to be put back there.
    SetFileName(path);
    return true;
}

// The name is tested first, so a refused name leaves both records as they were and does not run
// the hook. The hook, if one is set, runs while the records still hold their old values.
bool CStartLogDlg::Apply()
{
    if (!CheckFileName()) {
        return false;
    }
    if (m_context.beforeStore) {
        m_context.beforeStore();
    }
    StoreFields();
    return true;
}

void CStartLogDlg::accept()
{
    if (Apply()) {
        QDialog::accept();
    }
}

// The records take the temperature in Celsius whatever unit is displayed, so the chosen unit
// reaches the caller through this method alone.
bool CStartLogDlg::Fahrenheit() const
{
    return m_temperature->IsFahrenheit();
}

// Writes straight into the caller's records with no further checks; Apply calls it once
// CheckFileName has passed.
void CStartLogDlg::StoreFields()
{
    LogInfoRecord& info = *m_context.info;
    SetFixedText(info.event, ToRecord(m_event->text()));
    SetFixedText(info.place, ToRecord(m_place->text()));
    info.startTemperature = m_temperature->Celsius();

    SettingsRecord& settings = *m_context.settings;
    // Clears just the three bits this dialog edits before setting them anew, so other flags in the
    // same word survive.
    std::uint32_t flags = settings.nameAndStartupFlags &
                          ~(kFlagAppendEvent | kFlagAppendDate | kFlagAutoLogStartAtStartup);
    flags |= m_appendEvent->isChecked() ? kFlagAppendEvent : 0;
    flags |= m_appendDate->isChecked() ? kFlagAppendDate : 0;
    flags |= m_autoStart->isChecked() ? kFlagAutoLogStartAtStartup : 0;
    settings.nameAndStartupFlags = flags;
    settings.scheduledStart = StoredStartFromLocal(m_startTime->time());
    // A duration of 0 records that no stop time is set, and LoadFields reads it that way. A real
    // duration is at least 60, so the two cannot be confused.
    settings.scheduledDuration =
        m_stopTimeEnabled->isChecked()
            ? static_cast<std::uint32_t>(DurationSeconds(m_startTime->time(), m_stopTime->time()))
            : 0;
    settings.schedulerEnabled = m_scheduler->isChecked() ? 1 : 0;
    settings.autoStartOnThreshold = m_thresholdStart->isChecked() ? 1 : 0;
    // With the threshold start off, the level stored earlier is kept, and a changed value in the
    // disabled field is ignored.
    if (m_thresholdStart->isChecked()) {
        settings.slowThreshold = m_threshold->GetValue();
    }
    // Hours back to seconds: the largest choice, 48, is stored as 172800.
    settings.restartInterval = static_cast<std::uint32_t>(m_restartHours->GetValue()) * 3600u;
    settings.logWeather = m_weather->isChecked() ? 1 : 0;
    // The same UTF-8 path goes into both the base name and the current log file, so the two agree
    // after each store.
    const std::string path = m_fileName->text().toStdString();
    SetFixedText(settings.logBaseName, path);
    SetFixedText(settings.currentLogFile, path);
}

// Finds a check box by its control number; an unknown number gives a null pointer.
QCheckBox* CStartLogDlg::Check(int controlId) const
{
    switch (controlId) {
        case 1232:
            return m_weather;
        case 1176:
            return m_appendEvent;
        case 1177:
            return m_appendDate;
        case 1206:
            return m_stopTimeEnabled;
        case 1147:
            return m_scheduler;
        case 1203:
            return m_autoStart;
        case 1216:
            return m_thresholdStart;
        default:
            return nullptr;
    }
}

}  // namespace quorvant
