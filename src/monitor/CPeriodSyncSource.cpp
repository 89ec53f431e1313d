/*
 * Supplies the period length and time that the remaining-Leq budget is synchronised to, and picks
 * the log information in force. Settings and information are looked up at each question, so a
 * switched mode or another log counts from the next one. An empty answer means no synchronisation.
 */
#include "monitor/CPeriodSyncSource.h"

#include "leq/CLiveLog.h"
#include "monitor/IMonitorClock.h"

namespace quorvant {

CPeriodSyncSource::CPeriodSyncSource(const SettingsRecord& settings, const IMonitorClock& clock,
                                     InfoInForce infoInForce)
    : settings_(settings), clock_(clock), infoInForce_(std::move(infoInForce))
{
}

std::optional<std::uint32_t> CPeriodSyncSource::SyncedPeriodLength() const
{
    if (settings_.remainingLeqPeriodSync == 0 || !infoInForce_) {
        return std::nullopt;
    }
    const LogInfoRecord& info = infoInForce_();
    std::int32_t length = 0;
    // Each guideline keeps its length in its own part of guidelineParams, so the guideline is
    // tested before a length is read.
    if (info.guideline == kGuidelineBritish) {
        length = info.guidelineParams.british.periodLength;
    } else if (info.guideline == kGuidelineBritishIndustrial) {
        length = info.guidelineParams.britishIndustrial.periodLength;
    } else {
        return std::nullopt;
    }
    // A damaged or unset length has no period to follow (and a zero one none to divide by).
    if (length <= 0) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(length);
}

std::int64_t CPeriodSyncSource::Now() const
{
    return clock_.UtcNow();
}

}  // namespace quorvant

namespace quorvant {

const LogInfoRecord& LogInfoInForce(const CLiveLog& liveLog)
{
    // A stopped log without records has nothing of its own to describe, so it answers like a
    // running one.
    if (liveLog.IsLive() || liveLog.RecordCount() == 0) {
        return liveLog.CurrentInfo();
    }
    return liveLog.LogInfo();
}

}  // namespace quorvant
