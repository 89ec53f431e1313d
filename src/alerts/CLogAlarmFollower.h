#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "alerts/AlarmMessage.h"
#include "limits/CLiveLimits.h"
#include "limits/RuleStanding.h"

namespace quorvant {

class CLeqData;

// Follows a live log through a profile: the records the log gained since the last call go
// through the rules, and each alarm change comes back as a notice that names the station, the
// profile and the log. A new log (another file, a restart into a numbered file, a log that
// shrank) is watched afresh. Without a profile it only keeps track of the log it follows.
class CLogAlarmFollower {
public:
    // The profile (may be null) must outlive the follower.
    CLogAlarmFollower(const LimitProfile* profile, std::uint32_t reminderSeconds,
                      std::string station);

    // The caller holds the log's lock, or is the only one who changes it.
    std::vector<AlarmNotice> Follow(const CLeqData& log);

    // Of the log followed last.
    const std::string& LogFile() const { return m_logFile; }
    bool Swedish() const { return m_swedish; }  // an SP-INFO log's mails are in Swedish
    const std::string& Station() const { return m_station; }
    // Null before the first log, and without a profile.
    const CLiveLimits* Limits() const { return m_limits.get(); }
    // Each rule's standing after the records followed so far, in profile order; none without a
    // profile or before the first record.
    const std::vector<RuleStanding>& Standings() const { return m_standings; }
    // Those of them over their limit or warning level.
    std::vector<RuleStanding> RaisedStandings() const;

private:
    void Restart(const CLeqData& log);
    void UpdateStandings(const CLeqData& log, const std::vector<AlarmNotice>& notices);

    const LimitProfile* m_profile;
    std::uint32_t m_reminderSeconds;
    std::string m_station;
    std::unique_ptr<CLiveLimits> m_limits;
    std::string m_logPath;
    std::string m_logFile;
    std::uint32_t m_logStart = 0;
    std::size_t m_seen = 0;
    bool m_swedish = false;
    std::vector<RuleStanding> m_standings;
};

// The name this machine goes by, for the notices' "station".
std::string StationName();

}  // namespace quorvant
