/*
 * Runs the MQTT feed for the engine attached at the moment and reports its state. Attach creates
 * the source and calls Start, which makes a feed only if the settings are enabled and pass their
 * check; Apply stores new settings and restarts the feed. Stop finishes the feed before it is
 * destroyed, and Detach calls it before releasing the source the feed reads. A start that fails
 * leaves its reason in m_startProblem, which ShowStatus shows on each refresh.
 */
#include "app/services/CMqttService.h"

#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <iostream>

#include "app/dialogs/CMqttDlg.h"
#include "app/services/MqttSetup.h"
#include "app/services/MqttStatusText.h"
#include "app/services/RunOffThread.h"
#include "core/IMessageSink.h"
#include "settings/CSecretStore.h"

namespace quorvant {

namespace {

constexpr int kStatusMs = 1000;
constexpr int kNotesKept = 6;
// What is not acknowledged by then is published after the next start, from the log.
constexpr auto kFinishWait = std::chrono::seconds(1);

constexpr const char* kNoKeyring =
    "No keyring answered: the MQTT password holds for this session only.";

}  // namespace

CMqttService::CMqttService(QWidget* view, IMessageSink& messages)
    : m_messages(messages),
      m_settings(LoadMqttSettings()),
      m_line(view, QStringLiteral("mqttStatus"))
{
    // The view is the context object, so the connection also ends when the view is destroyed.
    QObject::connect(&m_statusTimer, &QTimer::timeout, view, [this] { ShowStatus(); });
}

// The main view detaches at shutdown; here no event loop may run any more, so a feed still
// there is finished on this thread.
CMqttService::~CMqttService()
{
    if (m_feed) {
        m_feed->Finish(kFinishWait);
    }
}

void CMqttService::Attach(const CMonitorEngine& engine, const CLiveLog& log,
                          remote::AlarmStandings alarms)
{
    // The old feed refers to the old engine and source, so it has to end before either is
    // replaced.
    Detach();
    m_engine = &engine;
    m_source = std::make_unique<remote::CEngineRemoteSource>(engine, log, std::move(alarms));
    Start();
}

void CMqttService::Detach()
{
    Stop();
    m_source.reset();
    m_engine = nullptr;
}

void CMqttService::RunDialog(QWidget* parent)
{
    CMqttDlg dialog(m_settings, StoredPassword(), parent);
    if (dialog.exec() == QDialog::Accepted) {
        Apply(dialog.Settings(), dialog.Password());
    }
}

void CMqttService::Apply(const MqttSettings& settings, const QString& password)
{
    // An unchanged password is not written to the keyring again.
    if (password != StoredPassword()) {
        if (!CSecretStore().Keep(kMqttPasswordName, password)) {
            m_messages.ShowError(kNoKeyring);
        }
        // StoredPassword() above has already set m_passwordRead, so later calls return this value
        // and do not read the keyring over it, even when Keep failed.
        m_password = password;
    }
    m_settings = settings;
    if (!SaveMqttSettings(m_settings)) {
        m_messages.ShowError("The MQTT settings could not be saved.");
    }
    Stop();
    Start();
}

mqtt::CStationPublisher::Counters CMqttService::Counters() const
{
    return m_feed ? m_feed->Counters() : mqtt::CStationPublisher::Counters{};
}

void CMqttService::Start()
{
    m_startProblem.clear();
    m_notes.clear();
    // Without a source there is nothing to publish yet; the settings stay, and the next Attach
    // starts from them.
    if (!m_settings.enabled || !m_source) {
        ShowStatus();
        return;
    }
    // Each step below runs only while this text is empty, so the first problem found is the one
    // reported.
    m_startProblem = CheckMqttSettings(m_settings).text;
    const mqtt::StationPublisherOptions options = MqttPublisherOptionsOf(m_settings);
    if (m_startProblem.isEmpty()) {
        // Only the folder is made here: for a state file "a/b/state" that is the absolute path of
        // "a/b".
        const QString folder = QFileInfo(QString::fromStdString(options.stateFile)).absolutePath();
        if (!QDir().mkpath(folder)) {
            m_startProblem = QStringLiteral(
                                 "The folder %1 for the record of what the broker has could not be "
                                 "made.")
                                 .arg(QDir::toNativeSeparators(folder));
        }
    }
    if (m_startProblem.isEmpty()) {
        auto feed = std::make_unique<mqtt::CStationFeed>(options, *m_engine, *m_source);
        feed->SetNoteHandler([this](const std::string& note) { TakeNote(note); });
        std::string why;
        // The feed becomes m_feed only after it has started, so Publishing() is not true for a
        // failed start.
        if (feed->Start(MqttConnectionOf(m_settings, StoredPassword()), &why)) {
            m_feed = std::move(feed);
        } else {
            m_startProblem = QString::fromStdString(why);
        }
    }
    if (!m_startProblem.isEmpty()) {
        m_messages.ShowError("MQTT publishing could not start:\n" + m_startProblem.toStdString());
    }
    m_statusTimer.start(kStatusMs);
    ShowStatus();
}

// The publisher's threads end off the window's thread: a broker that does not answer must not
// freeze the window.
void CMqttService::Stop()
{
    m_statusTimer.stop();
    if (m_feed) {
        // Ticking stops on this thread before Finish begins on the other.
        m_feed->StopTicking();
        mqtt::CStationFeed* feed = m_feed.get();
        // The lines below use the feed and then destroy it, so Finish must be over when
        // RunOffThread returns.
        RunOffThread([feed] { feed->Finish(kFinishWait); });
        // Collects the notes left by the finish, which would be lost with the feed.
        for (const std::string& note : m_feed->TakeNotes()) {
            TakeNote(note);
        }
        m_feed.reset();
    }
    ShowStatus();
}

void CMqttService::ShowStatus()
{
    if (!m_settings.enabled) {
        m_line.Show(QString());
        return;
    }
    // Must come before the test of m_feed: a failed start leaves that null too, and the line would
    // be blank instead of giving the reason.
    if (!m_startProblem.isEmpty()) {
        m_line.Show(QStringLiteral("MQTT: not publishing: ") + m_startProblem, m_startProblem);
        return;
    }
    if (!m_feed) {
        m_line.Show(QString());
        return;
    }
    const mqtt::CStationPublisher::Counters counters = m_feed->Counters();
    m_line.Show(MqttStatusText(MqttBrokerName(m_settings), counters, counters.connectionProblem),
                m_notes.join(QLatin1Char('\n')));
}

void CMqttService::TakeNote(const std::string& note)
{
    std::cerr << "quorvant: " << note << std::endl;
    m_notes.append(QString::fromStdString(note));
    // Drops the oldest: a seventh note pushes out the first.
    while (m_notes.size() > kNotesKept) {
        m_notes.removeFirst();
    }
}

QString CMqttService::StoredPassword()
{
    if (!m_passwordRead) {
        CSecretStore secrets;
        secrets.Read(kMqttPasswordName, m_password);
        // Set whatever Read returns, so a keyring that does not answer is asked only once.
        m_passwordRead = true;
    }
    return m_password;
}

}  // namespace quorvant
