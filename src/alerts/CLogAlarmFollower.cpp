/*
 * Runs each new record of a growing log through a limit profile and returns a notice for every
 * alarm event, while keeping where each rule stands now. Follow is the way in: it begins again
 * through Restart when the log is not the one it knew, judges the records from m_seen on and then
 * updates the standings, which RaisedStandings reads. Nothing here takes a lock, so the caller
 * must keep the log from changing during a call and the calls from overlapping.
 */
#include "alerts/CLogAlarmFollower.h"

#include <unistd.h>

#include <filesystem>

#include "leq/CLeqData.h"
#include "leq/LogInfoRecord.h"
#include "limits/LimitRecord.h"
#include "limits/RuleOutcome.h"

namespace quorvant {

std::string StationName()
{
    // The zeroed array and the byte held back keep the name terminated even when it is cut short.
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string("station");
}

// The profile is kept by pointer and read at each Follow, so it must outlive the follower. Null is
// allowed and means that no limits are judged.
CLogAlarmFollower::CLogAlarmFollower(const LimitProfile* profile, std::uint32_t reminderSeconds,
                                     std::string station)
    : m_profile(profile), m_reminderSeconds(reminderSeconds), m_station(std::move(station))
{
}

void CLogAlarmFollower::Restart(const CLeqData& log)
{
    // The limits build up their state record by record and depend on the log's header, so another
    // log needs a fresh set.
    m_limits.reset();
    if (m_profile != nullptr) {
        m_limits = std::make_unique<CLiveLimits>(*m_profile, LimitFactsOf(log.Header()),
                                                 m_reminderSeconds);
    }
    m_logPath = log.Path();
    m_logFile = std::filesystem::path(log.Path()).filename().string();
    m_swedish = log.CurrentInfo().guideline == kGuidelineSpInfo;
    m_logStart = log.Header().startTime;
    // Records already in the log are judged too: taking up a log of 500 records runs all 500
    // through the limits at the next loop.
    m_seen = 0;
    m_standings.clear();
}

std::vector<AlarmNotice> CLogAlarmFollower::Follow(const CLeqData& log)
{
    // An empty path means that nothing was followed yet; fewer records than were seen means that
    // the log was begun anew.
    if (m_logPath.empty() || log.Path() != m_logPath || log.Header().startTime != m_logStart ||
        log.RecordCount() < m_seen) {
        Restart(log);
    }
    std::vector<AlarmNotice> notices;
    if (!m_limits) {
        return notices;
    }
    for (; m_seen < log.RecordCount(); ++m_seen) {
        for (AlarmEvent& event : m_limits->Add(LimitRecordOf(log, m_seen))) {
            AlarmNotice notice;
            notice.station = m_station;
            notice.profile = m_profile->name;
            notice.logFile = m_logFile;
            // The record's own time, not the present: a log started at 1000 with a record at 60
            // gives 1060, also when it is read much later.
            notice.absoluteTime =
                static_cast<std::int64_t>(log.Header().startTime) + log.RecordTime(m_seen);
            notice.event = std::move(event);
            notices.push_back(std::move(notice));
        }
    }
    // After the loop, so the standings show the state at the last record, and with this call's
    // notices, which carry the opening times.
    UpdateStandings(log, notices);
    return notices;
}

// A rule's alarm stands open since the notice that opened it; a warning since the first record
// of the run over the warning level that is followed.
void CLogAlarmFollower::UpdateStandings(const CLeqData& log,
                                        const std::vector<AlarmNotice>& notices)
{
    const std::vector<LimitRule>& rules = m_profile->rules;
    // Resizing keeps the entries of the last call, and with them the level before and the time
    // since; Restart is what clears them.
    m_standings.resize(rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
        RuleStanding& standing = m_standings[i];
        const RuleStanding::Level before = standing.level;
        standing.rule = rules[i].name;
        const std::optional<RuleValue>& running = m_limits->Evaluation().Running(i);
        if (!running || running->levels == nullptr) {
            standing.level = RuleStanding::Level::Normal;
            continue;
        }
        standing.value = running->Level();
        const LimitLevels& levels = *running->levels;
        if (m_limits->AlarmOpen(i)) {
            standing.level = RuleStanding::Level::Limit;
            standing.limit = levels.limit;
            // An alarm opened in an earlier call has no such notice here and keeps its time. If it
            // opened more than once in this call, the last opening counts.
            for (const AlarmNotice& notice : notices) {
                if (notice.event.rule == rules[i].name &&
                    notice.event.kind == AlarmEvent::Kind::Opened) {
                    standing.since = notice.absoluteTime;
                }
            }
        } else if (levels.warning && Exceeds(standing.value, *levels.warning)) {
            standing.level = RuleStanding::Level::Warning;
            standing.limit = *levels.warning;
            // Staying at the warning level keeps the time; coming from normal, or down from the
            // limit, sets a new one.
            if (before != RuleStanding::Level::Warning) {
                standing.since =
                    static_cast<std::int64_t>(log.Header().startTime) + running->lastTime;
            }
        } else {
            standing.level = RuleStanding::Level::Normal;
        }
    }
}

// Copies, in the order of the profile's rules, as of the last Follow. Empty without a profile.
std::vector<RuleStanding> CLogAlarmFollower::RaisedStandings() const
{
    std::vector<RuleStanding> raised;
    for (const RuleStanding& standing : m_standings) {
        if (standing.level != RuleStanding::Level::Normal) {
            raised.push_back(standing);
        }
    }
    return raised;
}

}  // namespace quorvant
