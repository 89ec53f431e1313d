#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "device/LevelReading.h"
#include "device/OctaveBandSet.h"
#include "device/OidText.h"

namespace quorvant {

class CNorvexKestrel;
struct SnmpAnswer;

// Outcome of one asynchronous poll.
struct LevelPollResult {
    bool ok = false;
    LevelReading levels;
    bool withBands = false;
    OctaveBandSet bands;
};

// One live poll of the device without blocking: the level GETs (and the octave-band GETs when
// asked), one binding per request, each retried once 5 ms after a failure, as the synchronous
// reads do. The owner's event loop drives it: watch Socket() for reading and call
// OnReadable(), and call OnTimer() once MillisecondsToNextTimer() has passed. Only one poll is
// in flight at a time; the result arrives through the callback given to Start.
class CKestrelLevelPoll {
public:
    using Done = std::function<void(const LevelPollResult&)>;

    explicit CKestrelLevelPoll(CNorvexKestrel& kestrel) : kestrel_(kestrel) {}

    // False (and no callback) when the client has no session or a poll is already running.
    bool Start(bool useTenSecondLogger, std::optional<OctaveGroups> bands, Done done);
    // Drops the running poll; its callback is never called.
    void Cancel();
    bool IsPending() const;

    int Socket() const;
    CNorvexKestrel& Kestrel() { return kestrel_; }
    void OnReadable();
    void OnTimer();
    // -1 when there is nothing to wait for.
    long MillisecondsToNextTimer() const;

private:
    using Clock = std::chrono::steady_clock;

    bool SendCurrent();
    void OnAnswer(const SnmpAnswer& answer);
    void Finish(const LevelPollResult& result);

    CNorvexKestrel& kestrel_;
    std::vector<int> rows_;
    std::size_t current_ = 0;
    bool retried_ = false;
    std::optional<Clock::time_point> retryAt_;
    bool tenSecondLogger_ = false;
    std::optional<OctaveGroups> bands_;
    OidComponents asked_;
    unsigned generation_ = 0;
    unsigned serial_ = 0;
    bool pending_ = false;
    Done done_;
};

}  // namespace quorvant
