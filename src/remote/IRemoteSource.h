#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "limits/RuleStanding.h"
#include "monitor/ISplWindow.h"

namespace quorvant {

class CLiveLog;

namespace remote {

// What the remote view shows of the monitoring process at one moment: the values the engine
// last handed to its SPL window, the device it reads and the warning levels of the log.
struct RemoteLive {
    std::uint64_t readingCount = 0;  // changes with every processed reading
    bool deviceKnown = false;        // a device answered when reading last started
    SplValues values;
    std::string deviceName;
    std::string deviceSerial;
    std::string deviceDescription;  // UTF-8
    double leqWarning = 0.0;
    double lmaxWarning = 0.0;
    double peakWarning = 0.0;
    // The SPL window's remaining-Leq budget, dB, when one is set and the engine publishes it.
    std::optional<double> budget;
    // The limit profile's rules whose alarm is open or that are over their warning level.
    std::vector<RuleStanding> alarms;
};

// Gives the raised rules of the limit profile watched over the live log (none without one).
using AlarmStandings = std::function<std::vector<RuleStanding>()>;

// Where the remote view reads from; the desktop program and the headless monitor each give one.
// Every call comes from the thread that runs the engine.
class IRemoteSource {
public:
    virtual ~IRemoteSource() = default;
    virtual RemoteLive Live() const = 0;
    // The live log; read under its own lock.
    virtual const CLiveLog& Log() const = 0;
};

}  // namespace remote
}  // namespace quorvant
