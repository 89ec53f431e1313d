/*
 * Watches a limit profile over the live log and turns its alarm changes into list rows, a live
 * state for display, and messages for webhook and mail. A Repaint from the log goes to the page
 * first; then FollowLiveLog takes notices from the follower, Announce lists and delivers them, and
 * UpdateState rebuilds standings and projections. Start sets up settings, secret, profiles,
 * channels and follower in that order, and Apply redoes what a change touches. Health alarms enter
 * through TellHealth and share the rows and channels. A second profile judges loaded logs on
 * request.
 */
#include "app/services/CAlarmService.h"

#include <QDir>
#include <QStandardPaths>

#include "alerts/AlarmMail.h"
#include "alerts/AlarmMessage.h"
#include "core/CMutex.h"
#include "core/IMessageSink.h"
#include "leq/CLiveLog.h"
#include "limits/LevelText.h"
#include "limits/LimitProjection.h"
#include "limits/ProfileLocator.h"
#include "limits/RuleOutcome.h"
#include "settings/CSecretStore.h"

namespace quorvant {

namespace {

constexpr const char* kNoKeyring =
    "No keyring answered: the webhook's secret holds for this session only.";

// The alert queues of the desktop program, in the user's data folder.
std::string QueueFolder()
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(data).filePath(QStringLiteral("alerts")).toStdString();
}

// An empty choice means no profile and is not a problem. A failed read appends one line to the
// problems, so the caller can collect those of several profiles in one text.
std::optional<LimitProfile> ReadChosenProfile(const QString& choice, QString& problems)
{
    if (choice.isEmpty()) {
        return std::nullopt;
    }
    LimitProfile profile;
    std::string error;
    if (!FindProfile(choice.toStdString(), profile, error)) {
        problems += QStringLiteral("The limit profile \"%1\" cannot be used: %2\n")
                        .arg(choice, QString::fromStdString(error));
        return std::nullopt;
    }
    return profile;
}

}  // namespace

SplAlarmBanner SplBannerOf(const LiveAlarmState& state)
{
    SplAlarmBanner banner;
    // The state's level is the highest among its rules, so the first rule at that level is a worst
    // one; of several, the earliest in profile order is shown.
    const auto worst =
        std::find_if(state.rules.begin(), state.rules.end(),
                     [&](const RuleStanding& rule) { return rule.level == state.level; });
    if (state.level == RuleStanding::Level::Normal || worst == state.rules.end()) {
        return banner;
    }
    const bool limit = state.level == RuleStanding::Level::Limit;
    banner.level = limit ? SplAlarmBanner::Level::Limit : SplAlarmBanner::Level::Warning;
    banner.text = QStringLiteral("%1 %2 %3 dB (%4 %5 dB)")
                      .arg(limit ? QStringLiteral("ALARM") : QStringLiteral("Warning"),
                           QString::fromStdString(worst->rule),
                           QString::fromStdString(ValueText(worst->value, 1)),
                           limit ? QStringLiteral("limit") : QStringLiteral("warning at"),
                           QString::fromStdString(LimitText(worst->limit)));
    return banner;
}

CAlarmService::CAlarmService(ILiveLogObserver& page, IMessageSink& messages)
    : m_page(page), m_messages(messages)
{
}

CAlarmService::~CAlarmService()
{
    // The channels' callbacks capture this object, so the channels are finished before its members
    // go.
    Stop();
}

void CAlarmService::Start(const AlarmMailChannel* mail)
{
    m_settings = LoadAlarmSettings();
    m_secret.clear();
    if (!m_settings.webhookUrl.isEmpty()) {
        CSecretStore secrets;
        secrets.Read(kWebhookSecretName, m_secret);
    }
    // The profiles come before the channels because StartChannels decides by m_live whether mail
    // is used, and the follower comes last because an alarm already open is delivered through
    // those channels.
    LoadProfiles(true);
    StartChannels(mail);
    RestartFollower();
}

void CAlarmService::Stop()
{
    if (m_channels) {
        m_channels->Finish();
        m_channels.reset();
    }
}

void CAlarmService::Apply(const AlarmSettings& settings, const QString& secret,
                          const AlarmMailChannel* mail)
{
    if (secret != m_secret) {
        if (!CSecretStore().Keep(kWebhookSecretName, secret)) {
            m_messages.ShowError(kNoKeyring);
        }
        // Taken over even when the keyring refused it, so that the webhook can still be signed
        // until the program ends.
        m_secret = secret;
    }
    // The live log's alarms go on as they stand unless their profile or reminder changed: an
    // open alarm is not told again because the webhook got another address.
    const bool liveChanged = settings.liveProfile != m_settings.liveProfile ||
                             settings.reminderMinutes != m_settings.reminderMinutes;
    // Replaced only now: the comparison above needs the old settings.
    m_settings = settings;
    if (!SaveAlarmSettings(m_settings)) {
        m_messages.ShowError("The limit and alarm settings could not be saved.");
    }
    // The old channels are finished before new ones start on the same queue folder.
    Stop();
    // The live profile is read again only when the follower is remade below, because the follower
    // was given a pointer to it.
    LoadProfiles(liveChanged);
    StartChannels(mail);
    if (liveChanged) {
        RestartFollower();
    }
}

void CAlarmService::SetMail(const AlarmMailChannel* mail)
{
    Stop();
    StartChannels(mail);
}

void CAlarmService::LoadProfiles(bool live)
{
    // The previous text is kept for comparison, so an unchanged problem is not shown in a message
    // again at every Apply.
    const QString before = m_profileProblem;
    QString problems;
    if (live) {
        m_liveProblem.clear();
        m_live = ReadChosenProfile(m_settings.liveProfile, m_liveProblem);
    }
    // The live profile's problem is stored on its own, so it stays in the text when only the
    // viewed profile is read again.
    problems = m_liveProblem;
    m_viewed = ReadChosenProfile(m_settings.viewedProfile, problems);
    m_profileProblem = problems.trimmed();
    if (!m_profileProblem.isEmpty() && m_profileProblem != before) {
        m_messages.ShowError(m_profileProblem.toStdString());
    }
    Q_EMIT ProblemsChanged();
}

void CAlarmService::StartChannels(const AlarmMailChannel* mail)
{
    m_channelProblems.clear();
    // The profile's alarms are delivered only while it watches the live log; the station's
    // health goes to a webhook in any case, but not to the status mails' recipients.
    if (!m_live && m_settings.webhookUrl.isEmpty()) {
        Q_EMIT ProblemsChanged();
        return;
    }
    if (!m_live) {
        mail = nullptr;
    }
    WebhookTarget webhook;
    if (!m_settings.webhookUrl.isEmpty()) {
        // The length is counted in UTF-8 bytes, so a letter such as å counts as two. With too
        // short a secret the webhook target stays empty, while mail is still handed to Start.
        if (m_secret.toUtf8().size() < static_cast<qsizetype>(kShortestWebhookSecret)) {
            m_channelProblems[QStringLiteral("webhook")] =
                QStringLiteral("no alerts are posted: the webhook has no secret to sign them with");
            m_messages.ShowError(
                "The webhook has no secret to sign alarms with (the keyring holds none): no "
                "alarm is posted to it until one is given in Settings, Limits & Alarms.");
        } else {
            webhook = {m_settings.webhookUrl.toStdString(), m_secret.toStdString(),
                       m_settings.webhookCaFile.toStdString()};
        }
    }
    m_channels =
        std::make_unique<CAlarmChannels>([this](const char* channel, const std::string& reason) {
            const QString name = QString::fromLatin1(channel);
            // An empty reason means the channel works again; SetChannelProblem then removes its
            // entry.
            const QString text = reason.empty() ? QString()
                                                : QStringLiteral("alerts wait in the queue: %1")
                                                      .arg(QString::fromStdString(reason));
            // Queued, so the map is changed and the signal sent in this object's thread, whichever
            // thread the channel calls from. The lambda holds its own copies of the name and text,
            // as the arguments may be gone by then.
            QMetaObject::invokeMethod(
                this, [this, name, text] { SetChannelProblem(name, text); }, Qt::QueuedConnection);
        });
    m_channels->SetMailAttemptTeller([this](bool delivered, const std::string& reason) {
        const QString text = QString::fromStdString(reason);
        QMetaObject::invokeMethod(
            this, [this, delivered, text] { Q_EMIT AlarmMailAttempted(delivered, text); },
            Qt::QueuedConnection);
    });
    std::string error;
    if (!m_channels->Start(webhook, mail, QueueFolder(), error)) {
        // Without the channels object Deliver returns at once, so alarms are still listed but not
        // sent until a later StartChannels succeeds.
        m_channels.reset();
        m_channelProblems[QStringLiteral("alarms")] = QString::fromStdString(error);
        m_messages.ShowError("Alarms cannot be delivered: " + error);
    }
    Q_EMIT ProblemsChanged();
}

void CAlarmService::SetChannelProblem(const QString& channel, const QString& reason)
{
    if (reason.isEmpty()) {
        m_channelProblems.erase(channel);
    } else {
        m_channelProblems[channel] = reason;
    }
    Q_EMIT ProblemsChanged();
}

QString CAlarmService::ProblemText() const
{
    // Profile problems come first, then the channels in order of name, as the map sorts them.
    QStringList lines;
    if (!m_profileProblem.isEmpty()) {
        lines.append(m_profileProblem);
    }
    for (const auto& [channel, reason] : m_channelProblems) {
        lines.append(channel + QStringLiteral(": ") + reason);
    }
    return lines.join(QLatin1Char('\n'));
}

void CAlarmService::AttachLiveLog(const CLiveLog* log)
{
    m_log = log;
    RestartFollower();
}

// A profile chosen while a log runs takes the records so far quietly: alarms of episodes that
// are over are not delivered after the fact, an alarm still open is.
void CAlarmService::RestartFollower()
{
    const std::size_t rules = m_live ? m_live->rules.size() : 0;
    // The reminder is set in minutes and passed on in seconds: 15 becomes 900.
    m_follower = std::make_unique<CLogAlarmFollower>(
        LiveProfile(), static_cast<std::uint32_t>(m_settings.reminderMinutes) * 60U, StationName());
    // With the flags cleared, a rule that is in its warning range now gets a fresh warning row
    // from UpdateState.
    m_warned.assign(rules, false);
    m_state = {};
    if (m_log != nullptr && m_live) {
        std::vector<AlarmNotice> past;
        {
            // The log is locked only while the follower reads it; announcing and signalling wait
            // until the lock is released.
            CMutexLocker lock(*m_log);
            past = m_follower->Follow(*m_log);
        }
        const CLiveLimits* limits = m_follower->Limits();
        for (std::size_t rule = 0; rule < rules && limits != nullptr; ++rule) {
            // Searched from the newest back: of opened, closed, opened again, the second opening
            // is found, and it is announced only if the alarm is open still.
            const auto opened = std::find_if(past.rbegin(), past.rend(), [&](const AlarmNotice& n) {
                return n.event.rule == m_live->rules[rule].name &&
                       n.event.kind == AlarmEvent::Kind::Opened;
            });
            if (limits->AlarmOpen(rule) && opened != past.rend()) {
                Announce(*opened);
            }
        }
        UpdateState();
    }
    Q_EMIT AlarmsChanged();
}

void CAlarmService::FollowLiveLog()
{
    if (m_log == nullptr || !m_live || !m_follower) {
        return;
    }
    std::vector<AlarmNotice> notices;
    {
        CMutexLocker lock(*m_log);
        notices = m_follower->Follow(*m_log);
    }
    for (const AlarmNotice& notice : notices) {
        Announce(notice);
    }
    // A copy is kept because UpdateState rebuilds m_state from nothing.
    const LiveAlarmState before = m_state;
    const std::size_t rowsBefore = m_rows.size();
    UpdateState();
    // A raised rule's value, and a projection, move with every record.
    const bool moved = before.level != m_state.level ||
                       before.rules.size() != m_state.rules.size() || !notices.empty() ||
                       rowsBefore != m_rows.size() || !m_state.rules.empty() ||
                       !m_state.projections.isEmpty() || !before.projections.isEmpty();
    if (moved) {
        Q_EMIT AlarmsChanged();
    }
}

void CAlarmService::Announce(const AlarmNotice& notice)
{
    // Listed before delivery, so the row exists whether or not a channel takes the message.
    // AlarmsChanged is left to the callers, which may announce several notices at once.
    m_rows.push_back(RowOfNotice(notice));
    Deliver(AlarmJson(notice), AlarmMailOf(notice, m_follower->Swedish()));
}

void CAlarmService::TellHealth(const HealthAlarm& alarm)
{
    m_rows.push_back(RowOfHealth(alarm.notice));
    Deliver(HealthJson(alarm.notice), HealthMailOf(alarm.notice, alarm.swedish));
    Q_EMIT AlarmsChanged();
}

void CAlarmService::Deliver(const std::string& webhookBody, const AlarmMailText& mail)
{
    // Having no channels is a normal state, with neither a watched profile nor a webhook, and is
    // not reported.
    if (!m_channels) {
        return;
    }
    std::string error;
    if (!m_channels->Deliver(webhookBody, mail, error)) {
        SetChannelProblem(QStringLiteral("alarms"), QString::fromStdString(error));
    }
}

// Warnings are not delivered, but listed and shown: the level is near its limit.
void CAlarmService::UpdateState()
{
    m_state = {};
    if (!m_follower) {
        return;
    }
    const std::vector<RuleStanding>& standings = m_follower->Standings();
    // New entries start as false, while flags already set keep their value.
    m_warned.resize(standings.size(), false);
    for (std::size_t i = 0; i < standings.size(); ++i) {
        const RuleStanding& standing = standings[i];
        const bool warning = standing.level == RuleStanding::Level::Warning;
        // A row is added on entering the warning range, not for each record in it: normal,
        // warning, warning, limit, warning gives two rows, since passing through the limit resets
        // the flag.
        if (warning && !m_warned[i]) {
            m_rows.push_back({standing.since, -1, QString::fromStdString(standing.rule),
                              standing.value, standing.limit, AlarmRow::State::Warning});
        }
        m_warned[i] = warning;
        if (standing.level != RuleStanding::Level::Normal) {
            // Taking the maximum relies on the Level values rising with severity.
            m_state.level = std::max(m_state.level, standing.level);
            m_state.rules.push_back(standing);
        }
    }
    const CLiveLimits* limits = m_follower->Limits();
    // The pointer is tested first, so m_live is not touched when the follower has no limits.
    for (std::size_t i = 0; limits != nullptr && i < m_live->rules.size(); ++i) {
        const std::optional<LimitProjection> projection = limits->Evaluation().Projection(i);
        // Once the alarm is open the limit has been reached, and a forecast of reaching it would
        // say nothing.
        if (projection && !limits->AlarmOpen(i)) {
            m_state.projections.append(
                QString::fromStdString(ProjectionText(m_live->rules[i].name, *projection)));
        }
    }
}

std::vector<AlarmRow> CAlarmService::ViewedRows(const CLeqData& log) const
{
    if (!m_viewed) {
        return {};
    }
    // The whole log is judged anew at each call, so a changed viewed profile takes effect without
    // anything to reset.
    const CProfileEvaluator evaluation = CProfileEvaluator::Evaluate(*m_viewed, log);
    return EpisodeRows(evaluation, log.Header().startTime);
}

void CAlarmService::Repaint()
{
    m_page.Repaint();
    // The alarms are brought up to date before the signal, so its receivers find rows and state
    // that include the newly closed records.
    FollowLiveLog();
    Q_EMIT LiveLogRepainted();
}

void CAlarmService::RefreshLogInformation()
{
    m_page.RefreshLogInformation();
}

void CAlarmService::CorrectionsApplied(double leqCorrection, double levelCorrection)
{
    m_page.CorrectionsApplied(leqCorrection, levelCorrection);
}

void CAlarmService::LiveLogStarted()
{
    // Only passed on; the follower is renewed when AttachLiveLog hands over the log.
    m_page.LiveLogStarted();
}

}  // namespace quorvant
