#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "alerts/CAlarmChannels.h"
#include "alerts/CHealthAlarms.h"
#include "alerts/CLogAlarmFollower.h"
#include "app/services/AlarmRows.h"
#include "display/SplWindowState.h"
#include "leq/LiveLogTypes.h"
#include "limits/LimitProfile.h"
#include "limits/RuleStanding.h"
#include "settings/AlarmSettings.h"

namespace quorvant {

class CLeqData;
class CLiveLog;
class IMessageSink;

// Where the profile's rules stand on the live log, for the SPL window and the remote view.
struct LiveAlarmState {
    RuleStanding::Level level = RuleStanding::Level::Normal;  // the worst of the rules
    std::vector<RuleStanding> rules;  // those over their limit or warning level, in profile order
    // When running windows will reach their limit at the current level, a line a rule whose
    // alarm is not open yet.
    QStringList projections;
};

// The SPL window's banner for the state: the worst rule with its value and the level it is over.
SplAlarmBanner SplBannerOf(const LiveAlarmState& state);

// The limit profiles of the desktop program: the one watched over the live log, whose alarm
// changes go to the alarm list, the SPL window, the remote view, the webhook and the status
// mails' recipients; and the one a log opened for viewing is judged against, for the alarm list
// and the printed page. The station's health alarms are listed and delivered beside them (to
// the webhook even without a profile, as the headless monitor does). It sits between the live log
// and the page that draws it, so that it sees every record as the record closes.
class CAlarmService : public QObject, public ILiveLogObserver {
    Q_OBJECT

public:
    // `page` is told everything the live log reports, as before.
    CAlarmService(ILiveLogObserver& page, IMessageSink& messages);
    ~CAlarmService() override;

    // Reads the settings and the webhook's secret and starts the channels; `mail` is the status
    // mails' record (password filled in) when they are set up, else null.
    void Start(const AlarmMailChannel* mail);
    // Stops the delivery; what is not delivered stays queued for the next start.
    void Stop();
    // The log followed from now on (null: none).
    void AttachLiveLog(const CLiveLog* log);
    const CLiveLog* LiveLog() const { return m_log; }
    // A change in the station's health: listed, and delivered as the profile's alarms are.
    void TellHealth(const HealthAlarm& alarm);
    // Takes new settings and secret (from the dialog), stores them and applies them.
    void Apply(const AlarmSettings& settings, const QString& secret, const AlarmMailChannel* mail);
    // The status mails' settings changed.
    void SetMail(const AlarmMailChannel* mail);

    const AlarmSettings& Settings() const { return m_settings; }
    const QString& Secret() const { return m_secret; }
    // Null without a profile, or when the chosen one cannot be read (ProblemText says why).
    const LimitProfile* LiveProfile() const { return m_live ? &*m_live : nullptr; }
    const LimitProfile* ViewedProfile() const { return m_viewed ? &*m_viewed : nullptr; }
    // What went wrong with the profiles or the channels, one a line; empty when nothing did.
    QString ProblemText() const;

    const std::vector<AlarmRow>& LiveRows() const { return m_rows; }
    const LiveAlarmState& LiveState() const { return m_state; }
    // The episodes of a loaded log under the viewed profile; none without one.
    std::vector<AlarmRow> ViewedRows(const CLeqData& log) const;

    // ILiveLogObserver: passed on to the page; a repaint also means records may have closed.
    void Repaint() override;
    void RefreshLogInformation() override;
    void CorrectionsApplied(double leqCorrection, double levelCorrection) override;
    void LiveLogStarted() override;

Q_SIGNALS:
    // New rows, or the live state moved.
    void AlarmsChanged();
    // A profile or channel problem appeared or went.
    void ProblemsChanged();
    // The live log's page was repainted: the log may have gained records.
    void LiveLogRepainted();
    // An alarm mail was delivered, or failed with the reason.
    void AlarmMailAttempted(bool delivered, const QString& reason);

private:
    // Reads the viewed logs' profile, and the live log's when `live` (the follower that holds it
    // is then made anew).
    void LoadProfiles(bool live);
    void StartChannels(const AlarmMailChannel* mail);
    void RestartFollower();
    void FollowLiveLog();
    void Announce(const AlarmNotice& notice);
    void Deliver(const std::string& webhookBody, const AlarmMailText& mail);
    void UpdateState();
    void SetChannelProblem(const QString& channel, const QString& reason);

    ILiveLogObserver& m_page;
    IMessageSink& m_messages;
    AlarmSettings m_settings;
    QString m_secret;
    std::optional<LimitProfile> m_live;
    std::optional<LimitProfile> m_viewed;
    QString m_profileProblem;
    QString m_liveProblem;
    std::map<QString, QString> m_channelProblems;
    std::unique_ptr<CAlarmChannels> m_channels;
    std::unique_ptr<CLogAlarmFollower> m_follower;
    const CLiveLog* m_log = nullptr;
    std::vector<AlarmRow> m_rows;
    std::vector<bool> m_warned;  // a warning row was added for the rule's current run
    LiveAlarmState m_state;
};

}  // namespace quorvant
