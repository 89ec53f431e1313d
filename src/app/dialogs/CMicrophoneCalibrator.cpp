/*
 * Calibrates the microphone of one input against a reference tone and stores the result.
 * RunCalibration drives it: Prepare has to read the device before the dialog is shown, Calibrate
 * measures as often as the user wants, and accept writes the offset to the device and the factor
 * to the settings and the database. Device work runs off the dialog's thread, mostly through
 * WithDevice, which opens a session for a single action and closes it again. m_calibrated and
 * m_currentFactor carry the last result from ShowResult to accept. The settings are changed in
 * place, from the opening on.
 */
#include "app/dialogs/CMicrophoneCalibrator.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>
#include <ctime>
#include <thread>

#include "app/dialogs/DialogLayout.h"
#include "app/services/RunOffThread.h"
#include "app/shell/IAppMessageSink.h"
#include "core/FixedText.h"
#include "core/TextCodec.h"
#include "device/CNorvexKestrel.h"
#include "device/DeviceInfo.h"
#include "display/GFloatSpinButton.h"
#include "monitor/CKestrelMonitorDevice.h"
#include "settings/CMicCalDatabase.h"
#include "settings/SettingsRecord.h"

namespace quorvant {
namespace {

constexpr double kLowestFrequency = 20.0;
constexpr double kHighestFrequency = 10000.0;
constexpr double kLowestLevel = 0.0;
constexpr double kHighestLevel = 182.0;

// " Mar 5 2025  14:30" in local time, as the last calibration is shown.
QString ChangeTimeText(std::uint32_t seconds)
{
    const QDateTime local = QDateTime::fromSecsSinceEpoch(seconds);
    // The C locale gives English month names whatever the system language is.
    return QLocale::c().toString(local, QStringLiteral(" MMM d yyyy  hh:mm"));
}

}  // namespace

// What the device says when the dialog opens.
struct CMicrophoneCalibrator::Opening {
    // Set when the device information was read; an opened connection alone does not count.
    bool answered = false;
    DeviceInfo info;
    bool offsetRead = false;
    double offsetDb = 0.0;
};

CMicrophoneCalibrator::CMicrophoneCalibrator(CalibrationContext context, IAppMessageSink& messages,
                                             QWidget* parent)
    : QDialog(parent), m_context(std::move(context)), m_messages(messages)
{
    setWindowTitle(QStringLiteral("Calibrate Microphone"));
    BuildLayout();
}

void CMicrophoneCalibrator::BuildLayout()
{
    auto* tone = new QGridLayout;
    m_frequency = AddDecimalField(tone, 0, QStringLiteral("Frequency (Hz)"), kLowestFrequency,
                                  kHighestFrequency, 1.0);
    m_frequency->SetValue(1000.0);
    m_level = AddDecimalField(tone, 1, QStringLiteral("Sound Level (dB SPL)"), kLowestLevel,
                              kHighestLevel, 0.1);
    m_level->SetValue(94.0);
    m_calibrate = new QPushButton(QStringLiteral("&Calibrate"));
    tone->addWidget(m_calibrate, 0, 2, 2, 1);
    m_offsetLabel = new QLabel(QStringLiteral("Level Offset (dB)"));
    tone->addWidget(m_offsetLabel, 2, 0);
    m_offset = new GFloatSpinButton;
    m_offset->SetRange(-12.5, 12.5, 0.1, 1);
    // The offset is shown and not typed: ShowOpening and ShowResult set it, and accept sends it to
    // the device.
    m_offset->setEnabled(false);
    tone->addWidget(m_offset, 2, 1);

    auto* microphone = new QGridLayout;
    m_lastCalibration = MakeReadOnlyField();
    m_lastCalibration->setText(QStringLiteral("?"));
    m_model = MakeReadOnlyField();
    m_serial = MakeReadOnlyField();
    m_class = new QComboBox;
    // The item data is the class number as the settings keep it, with 0 for unknown.
    FillList(m_class, {{" Unknown", 0}, {" 1", 1}, {" 2", 2}});
    m_verified = new QLineEdit;
    m_verified->setMaxLength(static_cast<int>(CMicCalDatabase::kTextSize) - 1);
    int row = 0;
    for (const auto& [label, field] : std::initializer_list<std::pair<const char*, QWidget*>>{
             {"Last Calibration", m_lastCalibration},
             {"Mic Model No", m_model},
             {"Mic Serial No", m_serial},
             {"class", m_class},
             {"Last Verified Date", m_verified}}) {
        microphone->addWidget(new QLabel(QString::fromLatin1(label)), row, 0);
        microphone->addWidget(field, row, 1);
        ++row;
    }

    m_status = new QLabel;
    m_progress = new QProgressBar;
    m_progress->setRange(0, CMicCalibration::kReadings);
    m_progress->setVisible(false);

    auto* buttons = new QDialogButtonBox;
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(tone);
    layout->addLayout(microphone);
    layout->addWidget(m_status);
    layout->addWidget(m_progress);
    layout->addWidget(buttons);
    setMinimumWidth(440);

    connect(m_calibrate, &QPushButton::clicked, this, &CMicrophoneCalibrator::Calibrate);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMicrophoneCalibrator::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CMicrophoneCalibrator::reject);
}

std::uint32_t CMicrophoneCalibrator::Now() const
{
    return m_context.now ? m_context.now() : static_cast<std::uint32_t>(std::time(nullptr));
}

// A negative step hides the progress bar for work without counted steps; 0 or more shows it at
// that position. An empty text with -1 clears both after the work.
void CMicrophoneCalibrator::SetBusy(const QString& text, int step)
{
    m_status->setText(text);
    m_progress->setVisible(step >= 0);
    if (step >= 0) {
        m_progress->setValue(step);
    }
}

// Opens the device, runs work on it and closes it, on a separate thread. The return value tells
// only whether the device opened; what work found comes back through its captures. Errors are
// collected there and shown afterwards, because Qt widgets may be used only on the GUI thread. The
// locals are captured by reference, so RunOffThread must not return before the work is done.
bool CMicrophoneCalibrator::WithDevice(const QString& busy, int step,
                                       const std::function<void(CNorvexKestrel&)>& work)
{
    const std::uint32_t address = m_context.settings->deviceAddress[m_context.input];
    bool opened = false;
    std::vector<std::string> errors;
    SetBusy(busy, step);
    RunOffThread([&] {
        CNorvexKestrel device(m_context.link);
        device.SetErrorReporter([&errors](const std::string& text) { errors.push_back(text); });
        opened = device.Open(address, kDeviceTimeoutMs, kDeviceRetries, false);
        if (opened) {
            work(device);
            device.Close();
        }
    });
    SetBusy(QString(), -1);
    for (const std::string& error : errors) {
        m_messages.ShowError(error);
    }
    m_deviceErrorShown = !errors.empty();
    return opened;
}

// Goes by the flag of the latest WithDevice call, so it belongs directly after the one that
// failed.
void CMicrophoneCalibrator::ReportNoConnection(IAppMessageSink& messages) const
{
    // One box per failure: the device client's own reason (an old firmware, a session that could
    // not be made) when it gave one, the general one otherwise.
    if (!m_deviceErrorShown) {
        messages.ShowError(kCalibrationNoConnection);
    }
}

// Fails when the device cannot be opened and also when it opens but gives no information. The
// offset is asked for only after the information was read.
bool CMicrophoneCalibrator::Prepare()
{
    Opening opening;
    WithDevice(QStringLiteral("Connecting to the Norvex device..."), -1,
               [&opening](CNorvexKestrel& device) {
                   if (device.ReadDeviceInfo(opening.info)) {
                       opening.answered = true;
                       opening.offsetRead = device.ReadFieldCalibrationValue(opening.offsetDb);
                   }
               });
    if (!opening.answered) {
        return false;
    }
    ShowOpening(opening);
    return true;
}

void CMicrophoneCalibrator::ShowOpening(const Opening& opening)
{
    SettingsRecord& settings = *m_context.settings;
    const int input = m_context.input;
    m_model->setText(QString::fromStdString(opening.info.micModel));
    m_serial->setText(QString::fromStdString(opening.info.micSerial));
    m_verified->clear();
    m_lastCalibration->setText(QStringLiteral("?"));
    const std::string name = MicrophoneName(opening.info);
    // A different name means another microphone, so the sensitivity and class kept for the old one
    // are reset to 1.0 and 0. A difference in upper and lower case does not count.
    if (QString::fromStdString(GetFixedText(settings.deviceDescription[input]))
            .compare(QString::fromStdString(name), Qt::CaseInsensitive) != 0) {
        SetFixedText(settings.deviceDescription[input], name);
        settings.micSensitivity[input] = 1.0;
        settings.micClass[input] = 0;
    }
    // While reading, the settings' factor holds the device's sensitivity in V/Pa; the factor
    // a new calibration is compared with is the one this program last stored (nominal without).
    m_previousFactor = m_currentFactor = 1.0;
    // Comes after the reset to 1.0, which it replaces when the database knows the microphone, and
    // before the class and date below, where the device's own data take precedence.
    TakeDatabaseRecord(name);
    // A class of 0 or below from the device is kept as unknown, also when the database had one.
    const int micClass = opening.info.micClass > 0 ? opening.info.micClass : 0;
    settings.micClass[input] = static_cast<std::int16_t>(micClass);
    SelectByData(m_class, micClass);
    m_deviceMode = true;
    if (!opening.info.fieldCalibrationDate.empty()) {
        m_lastCalibration->setText(QString::fromStdString(opening.info.fieldCalibrationDate));
    }
    m_offset->SetValue(opening.offsetDb);
    m_class->setEnabled(false);
    m_ok->setEnabled(false);
    m_calibrate->setFocus();
    m_calibrate->setDefault(true);
}

// Without a database or a record for this name the nominal factor of 1.0 stays in place.
void CMicrophoneCalibrator::TakeDatabaseRecord(const std::string& name)
{
    if (m_context.database == nullptr) {
        return;
    }
    const auto record = m_context.database->Lookup(name);
    if (!record) {
        return;
    }
    SettingsRecord& settings = *m_context.settings;
    m_previousFactor = m_currentFactor = record->factor;
    settings.micSensitivity[m_context.input] = record->factor;
    settings.micClass[m_context.input] = static_cast<std::int16_t>(record->micClass & 0xffffu);
    m_verified->setText(QString::fromStdString(Cp1252ToUtf8(record->verificationDate)));
    m_lastCalibration->setText(ChangeTimeText(record->changedAt));
}

void CMicrophoneCalibrator::Calibrate()
{
    m_ok->setEnabled(false);
    m_calibrate->setEnabled(false);
    m_messages.ShowInformation(kCalibrationPlaceMicrophone);
    // The fields are read before the work starts, so that the measuring thread does not touch
    // these widgets.
    const CalibratorTone tone{m_frequency->GetValue(), m_level->GetValue()};
    CalibrationResult result;
    const bool opened = WithDevice(
        QStringLiteral("Reading the calibrator's level..."), 0, [&](CNorvexKestrel& device) {
            result = CMicCalibration::Measure(
                device, tone, m_deviceMode,
                [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); },
                [this](int taken) { ShowReadingsTaken(taken); });
        });
    // Without a connection OK is enabled again; m_calibrated and m_currentFactor still hold what
    // they had before this attempt.
    if (!opened) {
        ReportNoConnection(m_messages);
        m_ok->setEnabled(true);
        m_calibrate->setEnabled(true);
        return;
    }
    ShowResult(result);
}

// There are three ways out. The first three outcomes show an error and leave OK disabled. Out of
// range allows OK, but leaves m_calibrated false and the factor unchanged, so accept writes no
// offset. Otherwise factor and offset are taken over, and accept stores them.
void CMicrophoneCalibrator::ShowResult(const CalibrationResult& result)
{
    m_calibrated = false;
    if (result.outcome == CalibrationOutcome::FieldCalibrationUnreadable ||
        result.outcome == CalibrationOutcome::Overloaded ||
        result.outcome == CalibrationOutcome::DeviceStoppedAnswering) {
        m_messages.ShowError(CalibrationMessage(result.outcome));
        m_calibrate->setEnabled(true);
        return;
    }
    if (result.outcome == CalibrationOutcome::OutOfRange) {
        m_messages.ShowError(CalibrationMessage(result.outcome));
    } else {
        m_currentFactor = result.factor;
        m_offset->SetValue(m_deviceMode ? result.newOffsetDb : result.factor);
        m_status->setText(QStringLiteral("Mean %1 dB, factor %2")
                              .arg(result.meanDb, 0, 'f', 2)
                              .arg(result.factor, 0, 'f', 4));
        // Compares with the factor from the opening, not with the one from a previous try, because
        // m_previousFactor is not updated here. A large difference only warns; the result still
        // counts.
        if (m_context.compare &&
            CMicCalibration::FactorDistanceDb(result.factor, m_previousFactor) >
                CMicCalibration::kCompareToleranceDb) {
            m_messages.ShowWarning(kCalibrationSensitivityChanged);
        }
        m_calibrated = true;
    }
    m_ok->setEnabled(true);
    m_calibrate->setEnabled(true);
}

// Called on the measuring thread: the progress is shown on the dialog's own.
void CMicrophoneCalibrator::ShowReadingsTaken(int taken)
{
    // The call is queued so that the widgets are touched on the dialog's thread and the
    // measurement does not wait for the drawing. taken is copied because this function may have
    // returned by then.
    QMetaObject::invokeMethod(
        this,
        [this, taken] {
            SetBusy(
                QStringLiteral("Reading %1 of %2...").arg(taken).arg(CMicCalibration::kReadings),
                taken);
        },
        Qt::QueuedConnection);
}

// True only when the device was opened and held the offset. Either failure has been shown to the
// user by then, and accept goes on regardless.
bool CMicrophoneCalibrator::WriteOffset(double offsetDb)
{
    OffsetWrite write;
    const bool opened = WithDevice(
        QStringLiteral("Writing the level offset to the device..."), -1,
        [&](CNorvexKestrel& device) { write = CMicCalibration::WriteOffset(device, offsetDb); });
    if (!opened) {
        ReportNoConnection(m_messages);
    } else if (!write.held) {
        m_messages.ShowError(OffsetWriteMessage(write));
    }
    return opened && write.held;
}

// Runs after WriteOffset in accept, so the record describes the device as it is after the write.
// If the device does not open, m_deviceRecord keeps its earlier content.
void CMicrophoneCalibrator::ReadDeviceRecord()
{
    const std::uint32_t address = m_context.settings->deviceAddress[m_context.input];
    SetBusy(QStringLiteral("Reading the device's record..."), -1);
    RunOffThread([&] {
        // A device that fails here is told when reading starts again, by the reading itself.
        CKestrelMonitorDevice device(m_context.link, [](const std::string&) {});
        if (device.Open(address)) {
            m_deviceRecord = ReadDeviceIdentity(device);
            device.Close();
        }
    });
    SetBusy(QString(), -1);
}

// Without a successful measurement no offset is written to the device, but class, verified date
// and factor are still stored.
void CMicrophoneCalibrator::accept()
{
    SettingsRecord& settings = *m_context.settings;
    const int input = m_context.input;
    const std::string verified = Utf8ToCp1252(m_verified->text().toStdString());
    settings.micSensitivity[input] = m_currentFactor;
    settings.micClass[input] = static_cast<std::int16_t>(m_class->currentData().toInt());
    if (m_deviceMode && m_calibrated) {
        WriteOffset(m_offset->GetValue());
    }
    ReadDeviceRecord();
    // The factor is remembered even when the device refused the offset: the measurement stands.
    if (m_context.database != nullptr &&
        m_context.database->Store(GetFixedText(settings.deviceDescription[input]), m_currentFactor,
                                  static_cast<std::uint32_t>(settings.micClass[input]), verified,
                                  Now())) {
        m_context.database->Save();
    }
    QDialog::accept();
}

// Returns false for a failed opening as well as for Cancel, and record is then left untouched; of
// the two, only the failed opening is reported.
bool CMicrophoneCalibrator::RunCalibration(const CalibrationContext& context,
                                           IAppMessageSink& messages, QWidget* parent,
                                           DeviceIdentity& record)
{
    CMicrophoneCalibrator dialog(context, messages, parent);
    if (!dialog.Prepare()) {
        dialog.ReportNoConnection(messages);
        return false;
    }
    if (dialog.exec() != QDialog::Accepted) {
        return false;
    }
    record = dialog.DeviceRecord();
    return true;
}

}  // namespace quorvant
