#pragma once

#include "remote/IRemoteSource.h"

namespace quorvant {

class CMonitorEngine;

namespace remote {

// The remote view's source on a monitoring engine: what the engine already hands its displays
// (the last SPL window values, the device identity, the live log). The engine is not told.
class CEngineRemoteSource : public IRemoteSource {
public:
    // `alarms` (may be empty) tells the limit profile's raised rules.
    CEngineRemoteSource(const CMonitorEngine& engine, const CLiveLog& log,
                        AlarmStandings alarms = {})
        : engine_(engine), log_(log), alarms_(std::move(alarms))
    {
    }

    RemoteLive Live() const override;
    const CLiveLog& Log() const override { return log_; }

private:
    const CMonitorEngine& engine_;
    const CLiveLog& log_;
    AlarmStandings alarms_;
};

}  // namespace remote
}  // namespace quorvant
