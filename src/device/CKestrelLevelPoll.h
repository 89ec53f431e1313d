#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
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

// Live readings of the device without blocking. A reading asks for all its objects (levels,
// logger record and the chosen octave-band rows) in one request; an agent that refuses a
// request of several objects is asked one object per request for the rest of the session. A
// failed request is retried once 5 ms later, as the synchronous reads do. Over a slow link
// several readings may be on their way at once, each with the session's own time-outs, so the
// reading rate does not fall to one per round trip; answers are handed out as they arrive.
// The owner's event loop drives it: watch Socket() for reading and call OnReadable(), and call
// OnTimer() once MillisecondsToNextTimer() has passed.
class CKestrelLevelPoll {
public:
    using Done = std::function<void(const LevelPollResult&)>;

    // Enough to keep readings coming at the fastest rate over a link of a second's delay,
    // few enough that a silent device is not flooded.
    static constexpr std::size_t kMostInFlight = 8;

    explicit CKestrelLevelPoll(CNorvexKestrel& kestrel) : kestrel_(kestrel) {}

    // False (and no callback) when the client has no session or no further reading may go out
    // now (see CanStart).
    bool Start(bool useTenSecondLogger, std::optional<OctaveGroups> bands, Done done);
    // Drops every reading on its way; their callbacks are never called.
    void Cancel();
    bool IsPending() const;
    // False while the most readings are out, and while a reading asked one object at a time
    // is out (its objects arrive one after the other in the client's table).
    bool CanStart() const;

    int Socket() const;
    CNorvexKestrel& Kestrel() { return kestrel_; }
    void OnReadable();
    void OnTimer();
    // -1 when there is nothing to wait for.
    long MillisecondsToNextTimer() const;

private:
    using Clock = std::chrono::steady_clock;
    struct Reading {
        unsigned serial = 0;
        std::vector<int> rows;
        bool oneAtATime = false;
        std::size_t current = 0;  // with oneAtATime: the row asked for now
        bool retried = false;
        std::optional<Clock::time_point> retryAt;
        bool tenSecondLogger = false;
        std::optional<OctaveGroups> bands;
        Done done;
    };

    bool SessionUsable() const;
    std::vector<int> RowsAsked(const Reading& reading) const;
    bool Send(Reading& reading);
    void OnAnswer(unsigned serial, const SnmpAnswer& answer);
    // False when the reading failed (and has been finished).
    bool RetryOrFail(Reading& reading);
    void Complete(Reading& reading);
    void Finish(unsigned serial, const LevelPollResult& result);
    Reading* Find(unsigned serial);

    CNorvexKestrel& kestrel_;
    std::list<Reading> readings_;  // oldest first
    unsigned generation_ = 0;
    unsigned nextSerial_ = 0;
};

}  // namespace quorvant
