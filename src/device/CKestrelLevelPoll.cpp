#include "device/CKestrelLevelPoll.h"

#include "device/CNorvexKestrel.h"

namespace quorvant {

namespace {

constexpr auto kRetryDelay = std::chrono::milliseconds(5);

std::vector<int> RowsToRead(bool useTenSecondLogger, const std::optional<OctaveGroups>& bands)
{
    std::vector<int> rows = {kRowSplFast, kRowSplSlow,
                             useTenSecondLogger ? kRowTenSecLogger : kRowOneSecLogger};
    if (bands) {
        if (bands->fast) {
            rows.insert(rows.end(), {kRowFullOctaveFasts, kRowFullOctaveFastMaxs});
        }
        if (bands->slow) {
            rows.insert(rows.end(), {kRowFullOctaveSlows, kRowFullOctaveSlowMaxs});
        }
        if (bands->leq) {
            rows.push_back(kRowFullOctaveLeqs);
        }
    }
    return rows;
}

}  // namespace

bool CKestrelLevelPoll::Start(bool useTenSecondLogger, std::optional<OctaveGroups> bands, Done done)
{
    // A cancelled poll's request may still be out; never have two in flight.
    if (IsPending() || !kestrel_.IsOpen() || kestrel_.Session().HasPendingRequests()) {
        return false;
    }
    ++serial_;
    rows_ = RowsToRead(useTenSecondLogger, bands);
    current_ = 0;
    retried_ = false;
    retryAt_.reset();
    tenSecondLogger_ = useTenSecondLogger;
    bands_ = bands;
    generation_ = kestrel_.Session().Generation();
    done_ = std::move(done);
    pending_ = true;
    if (!SendCurrent()) {
        pending_ = false;
        done_ = nullptr;
        return false;
    }
    return true;
}

void CKestrelLevelPoll::Cancel()
{
    ++serial_;
    pending_ = false;
    retryAt_.reset();
    done_ = nullptr;
}

bool CKestrelLevelPoll::IsPending() const
{
    // Closing the session drops its requests; a poll started on it can never finish.
    return pending_ && kestrel_.IsOpen() && kestrel_.Session().Generation() == generation_;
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
    if (retryAt_ && Clock::now() >= *retryAt_) {
        retryAt_.reset();
        if (IsPending() && !SendCurrent()) {
            Finish(LevelPollResult{});
        }
    }
    kestrel_.Session().ProcessTimeouts();
}

long CKestrelLevelPoll::MillisecondsToNextTimer() const
{
    if (retryAt_) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*retryAt_ - Clock::now());
        return std::max<long>(0, static_cast<long>(left.count()));
    }
    return kestrel_.Session().MillisecondsToNextTimeout();
}

bool CKestrelLevelPoll::SendCurrent()
{
    if (!kestrel_.ResolveOid(rows_[current_], asked_)) {
        return false;
    }
    // The answer may arrive after a Cancel; it then belongs to no poll.
    const unsigned serial = serial_;
    return kestrel_.Session().SendGetAsync(asked_, [this, serial](const SnmpAnswer& answer) {
        if (pending_ && serial == serial_) {
            OnAnswer(answer);
        }
    });
}

void CKestrelLevelPoll::OnAnswer(const SnmpAnswer& answer)
{
    if (!kestrel_.StoreAnswer(rows_[current_], asked_, answer)) {
        if (retried_) {
            Finish(LevelPollResult{});
            return;
        }
        retried_ = true;
        retryAt_ = Clock::now() + kRetryDelay;
        return;
    }
    retried_ = false;
    if (++current_ < rows_.size()) {
        if (!SendCurrent()) {
            Finish(LevelPollResult{});
        }
        return;
    }
    LevelPollResult result;
    result.withBands = bands_.has_value();
    result.ok = kestrel_.DecodeLevels(tenSecondLogger_, result.levels) &&
                (!bands_ ||
                 kestrel_.DecodeOctaveBands(bands_->fast, bands_->slow, bands_->leq, result.bands));
    Finish(result);
}

void CKestrelLevelPoll::Finish(const LevelPollResult& result)
{
    Done done = std::move(done_);
    pending_ = false;
    done_ = nullptr;
    retryAt_.reset();
    if (done) {
        done(result);
    }
}

}  // namespace quorvant
