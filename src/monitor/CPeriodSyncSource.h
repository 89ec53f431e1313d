#pragma once

#include <functional>

#include "leq/IPeriodSyncSource.h"
#include "leq/LogInfoRecord.h"
#include "settings/SettingsRecord.h"

namespace quorvant {

class CLiveLog;
class IMonitorClock;

// Lets the remaining-Leq budget follow the guideline periods: while "Period sync mode" is on and
// the log information in force is a British or British Industrial one, the budget's performance
// time is that log's period length and it starts afresh at each period boundary of the clock.
class CPeriodSyncSource : public IPeriodSyncSource {
public:
    // The log information in force: the running log's, else a loaded log's, else the one the
    // next log takes.
    using InfoInForce = std::function<const LogInfoRecord&()>;

    CPeriodSyncSource(const SettingsRecord& settings, const IMonitorClock& clock,
                      InfoInForce infoInForce);

    std::optional<std::uint32_t> SyncedPeriodLength() const override;
    std::int64_t Now() const override;

private:
    const SettingsRecord& settings_;
    const IMonitorClock& clock_;
    InfoInForce infoInForce_;
};

// The log information in force of a live log that is also where logs are loaded for viewing:
// the running session's, else that of the log it shows, else the one the next log takes.
const LogInfoRecord& LogInfoInForce(const CLiveLog& liveLog);

}  // namespace quorvant
