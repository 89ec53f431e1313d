/*
 * Runs level readings on the device's SNMP session without blocking, several at a time where the
 * device allows it. Start queues a reading and sends its request; the owner then calls OnReadable
 * and OnTimer, using Socket and MillisecondsToNextTimer to know when. Answers arrive in OnAnswer,
 * which completes the reading, asks for its next object, switches it to one object per request, or
 * schedules a retry. Readings are tracked by serial number and belong to one session generation,
 * so those of an earlier session no longer count.
 */
#include "device/CKestrelLevelPoll.h"

#include <algorithm>

#include "device/CNorvexKestrel.h"
#include "device/ReadingRows.h"

namespace quorvant {

namespace {

// Pause before a failed request is sent its second time.
constexpr auto kRetryDelay = std::chrono::milliseconds(5);

}  // namespace

bool CKestrelLevelPoll::SessionUsable() const
{
    // Closing the session drops its requests; a reading sent on it can never finish.
    return kestrel_.IsOpen() && kestrel_.Session().Generation() == generation_;
}

bool CKestrelLevelPoll::CanStart() const
{
    if (!kestrel_.IsOpen()) {
        return false;
    }
    if (!SessionUsable()) {
        return true;  // whatever was out belonged to an earlier session
    }
    // A reading that is asked object by object must be the only one started from then on, and in
    // that mode a new one has to wait until the list is empty.
    const bool oneAtATimeOut = std::any_of(readings_.begin(), readings_.end(),
                                           [](const Reading& r) { return r.oneAtATime; });
    return readings_.size() < kMostInFlight && !oneAtATimeOut &&
           !(kestrel_.OneObjectPerRequest() && !readings_.empty());
}

bool CKestrelLevelPoll::IsPending() const
{
    return SessionUsable() && !readings_.empty();
}

bool CKestrelLevelPoll::Start(bool useTenSecondLogger, std::optional<OctaveGroups> bands, Done done)
{
    if (!CanStart()) {
        return false;
    }
    // Readings of the earlier session are dropped here without their `done` being called.
    if (!SessionUsable()) {
        readings_.clear();
        generation_ = kestrel_.Session().Generation();
    }
    Reading& reading = readings_.emplace_back();
    reading.serial = ++nextSerial_;
    reading.rows = ReadingRows(useTenSecondLogger, bands);
    reading.oneAtATime = kestrel_.OneObjectPerRequest();
    reading.tenSecondLogger = useTenSecondLogger;
    reading.bands = bands;
    reading.done = std::move(done);
    // A failed send is reported by the return value alone; `done` is not called.
    if (!Send(reading)) {
        readings_.pop_back();
        return false;
    }
    return true;
}

void CKestrelLevelPoll::Cancel()
{
    // Answers still on their way then belong to no reading.
    readings_.clear();
}

int CKestrelLevelPoll::Socket() const
{
    return kestrel_.Session().Socket();
}

void CKestrelLevelPoll::OnReadable()
{
    kestrel_.Session().ProcessReadable();
}

void CKestrelLevelPoll::OnTimer()
{
    const Clock::time_point now = Clock::now();
    // Serials are collected first because a failed send ends in Finish, which erases from
    // `readings_` and runs a callback that may change the list further. Each one is looked up
    // again before use.
    std::vector<unsigned> due;
    for (Reading& reading : readings_) {
        if (reading.retryAt && now >= *reading.retryAt) {
            reading.retryAt.reset();
            due.push_back(reading.serial);
        }
    }
    for (unsigned serial : due) {
        Reading* reading = Find(serial);
        if (reading != nullptr && SessionUsable() && !Send(*reading)) {
            Finish(serial, LevelPollResult{});
        }
    }
    kestrel_.Session().ProcessTimeouts();
}

long CKestrelLevelPoll::MillisecondsToNextTimer() const
{
    // A negative wait means that no timer is running, so a retry time replaces it instead of being
    // compared with it.
    long wait = kestrel_.IsOpen() ? kestrel_.Session().MillisecondsToNextTimeout() : -1;
    for (const Reading& reading : readings_) {
        if (reading.retryAt) {
            // Rounded up so that the owner does not wake just before the retry is due: 3.2 ms left
            // gives 4. A time already past gives 0.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(*reading.retryAt - Clock::now());
            const long retryWait = std::max<long>(0, static_cast<long>(left.count()));
            wait = wait < 0 ? retryWait : std::min(wait, retryWait);
        }
    }
    return wait;
}

std::vector<int> CKestrelLevelPoll::RowsAsked(const Reading& reading) const
{
    // Sending and matching the answer both call this, so `oneAtATime` and `current` must not
    // change while a request is out.
    if (reading.oneAtATime) {
        return {reading.rows[reading.current]};
    }
    return reading.rows;
}

bool CKestrelLevelPoll::Send(Reading& reading)
{
    std::vector<OidComponents> names;
    if (!kestrel_.ResolveOids(RowsAsked(reading), names)) {
        return false;
    }
    // The callback keeps the serial, not the reading, which may be gone when the answer comes.
    const unsigned serial = reading.serial;
    return kestrel_.Session().SendGetAsync(
        names, [this, serial](const SnmpAnswer& answer) { OnAnswer(serial, answer); });
}

void CKestrelLevelPoll::OnAnswer(unsigned serial, const SnmpAnswer& answer)
{
    Reading* reading = Find(serial);
    if (reading == nullptr) {
        return;  // cancelled
    }
    const std::vector<int> rows = RowsAsked(*reading);
    std::vector<OidComponents> names;
    kestrel_.ResolveOids(rows, names);
    if (kestrel_.StoreAnswers(rows, names, answer)) {
        // Every stored answer restores the right to one retry, so in object-by-object mode each
        // object has its own.
        reading->retried = false;
        // With three rows `current` goes to 1 and 2, each sending another request; at 3 the
        // reading is complete.
        if (reading->oneAtATime && ++reading->current < reading->rows.size()) {
            if (!Send(*reading)) {
                Finish(serial, LevelPollResult{});
            }
            return;
        }
        Complete(*reading);
        return;
    }
    if (!reading->oneAtATime && rows.size() > 1 && kestrel_.OneObjectPerRequest()) {
        // Refused as too many. Only one reading is asked object by object at a time: the
        // others that were sent together are dropped, as lost readings are.
        const bool anotherOneAtATime = std::any_of(readings_.begin(), readings_.end(),
                                                   [](const Reading& r) { return r.oneAtATime; });
        if (anotherOneAtATime) {
            // This reading ends without its `done` being called.
            readings_.remove_if([serial](const Reading& r) { return r.serial == serial; });
            return;
        }
        reading->oneAtATime = true;
        // Starts over from the first row, since the combined request stored nothing usable.
        reading->current = 0;
        reading->retried = false;
        if (!Send(*reading)) {
            Finish(serial, LevelPollResult{});
        }
        return;
    }
    RetryOrFail(*reading);
}

bool CKestrelLevelPoll::RetryOrFail(Reading& reading)
{
    if (reading.retried) {
        // Finish erases the reading, so `reading` must not be touched after this.
        Finish(reading.serial, LevelPollResult{});
        return false;
    }
    reading.retried = true;
    // Only noted here; OnTimer sends the request once this time has passed.
    reading.retryAt = Clock::now() + kRetryDelay;
    return true;
}

void CKestrelLevelPoll::Complete(Reading& reading)
{
    LevelPollResult result;
    result.withBands = reading.bands.has_value();
    // The levels are decoded first, and the bands only when that worked and bands were asked for;
    // a failure in either makes the whole result not ok.
    result.ok =
        kestrel_.DecodeLevels(reading.tenSecondLogger, result.levels) &&
        (!reading.bands || kestrel_.DecodeOctaveBands(reading.bands->fast, reading.bands->slow,
                                                      reading.bands->leq, result.bands));
    Finish(reading.serial, result);
}

void CKestrelLevelPoll::Finish(unsigned serial, const LevelPollResult& result)
{
    const auto found = std::find_if(readings_.begin(), readings_.end(),
                                    [serial](const Reading& r) { return r.serial == serial; });
    if (found == readings_.end()) {
        return;
    }
    // The callback is moved out and the reading erased before the call, so that `done` finds the
    // slot free and may itself call Start or Cancel.
    Done done = std::move(found->done);
    readings_.erase(found);
    if (done) {
        done(result);
    }
}

CKestrelLevelPoll::Reading* CKestrelLevelPoll::Find(unsigned serial)
{
    for (Reading& reading : readings_) {
        if (reading.serial == serial) {
            return &reading;
        }
    }
    return nullptr;
}

}  // namespace quorvant
