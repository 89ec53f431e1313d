#include "alerts/CLogAlarmFollower.h"

#include <unistd.h>

#include <filesystem>

#include "leq/CLeqData.h"
#include "leq/LogInfoRecord.h"
#include "limits/LimitRecord.h"

namespace quorvant {

std::string StationName()
{
    char name[256] = {};
    return gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string("station");
}

CLogAlarmFollower::CLogAlarmFollower(const LimitProfile* profile, std::uint32_t reminderSeconds,
                                     std::string station)
    : m_profile(profile), m_reminderSeconds(reminderSeconds), m_station(std::move(station))
{
}

void CLogAlarmFollower::Restart(const CLeqData& log)
{
    m_limits.reset();
    if (m_profile != nullptr) {
        m_limits = std::make_unique<CLiveLimits>(*m_profile, LimitFactsOf(log.Header()),
                                                 m_reminderSeconds);
    }
    m_logPath = log.Path();
    m_logFile = std::filesystem::path(log.Path()).filename().string();
    m_swedish = log.CurrentInfo().guideline == kGuidelineSpInfo;
    m_logStart = log.Header().startTime;
    m_seen = 0;
}

std::vector<AlarmNotice> CLogAlarmFollower::Follow(const CLeqData& log)
{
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
            notice.absoluteTime =
                static_cast<std::int64_t>(log.Header().startTime) + log.RecordTime(m_seen);
            notice.event = std::move(event);
            notices.push_back(std::move(notice));
        }
    }
    return notices;
}

}  // namespace quorvant
