#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <system_error>
#include <thread>

#include "leq/FastRecordTerms.h"
#include "leq/LevelCertainty.h"
#include "leq/SpanAccumulator.h"

// What the ways of building a British log's series share.
namespace quorvant::rolling {

// The relative uncertainty of a window's mean energy, from fast sums of `terms` records within
// `sumsError` of their own exact sums, against the exact mean: the per-record energy and time sums
// in extended precision, ours, the energies of the records, and the division on each side.
inline double WindowLevelUncertainty(std::size_t terms, double sumsError)
{
    return 1.01 *
               (2.0 * static_cast<double>(terms) * kLongDoubleUnit + kTermUncertainty + sumsError) +
           kLongDoubleUnit + kDoubleUnit;
}

// The rolling value of a window the exact way, as RollingLeq forms it: the first record seeds the
// span with no time, each further one adds its energy.
template <class Record>
float ExactWindowLevel(const Record* records, std::size_t first, std::size_t last,
                       double correction)
{
    SpanAccumulator span;
    span.Seed(records[first].intervalLeq, 0.0);
    for (std::size_t j = first + 1; j <= last; ++j) {
        span.Add(records[j].intervalLeq, records[j].duration);
    }
    return static_cast<float>(span.Level() + correction);
}

// The duration of a uniform log's records when `first` can begin one: a whole number of seconds
// from 1 to 2^20 and an Ordinary level; else 0.
template <class Record>
std::uint32_t UniformDuration(const Record& first)
{
    const float duration = first.duration;
    const bool whole = duration >= 1.0f && duration <= 0x1p20f && duration == std::floor(duration);
    return whole && std::fabs(first.intervalLeq) <= 400.0f ? static_cast<std::uint32_t>(duration)
                                                           : 0;
}

// The first of records [from, to) later than the rolling length, which is the first with a rolling
// window when their times rise; `to` when there is none.
template <class Record>
std::size_t FirstRollingRecord(const Record* records, std::size_t from, std::size_t to,
                               std::int32_t rollingLength)
{
    for (std::size_t i = from; i < to; ++i) {
        if (std::int64_t{rollingLength} < std::int64_t{records[i].time}) {
            return i;
        }
    }
    return to;
}

// A log of this many records is worth a second thread where there is a second processor.
inline bool WorthASecondThread(std::size_t records)
{
    constexpr std::size_t kParallelRecords = 100000;
    return records >= kParallelRecords && std::thread::hardware_concurrency() >= 2;
}

// Runs `besides` on a thread of its own while `here` runs on this one when `split`; one after the
// other here otherwise, or when no thread can be had. Either one's exception reaches the caller
// as it would have without the thread, after both have ended.
template <class Here, class Besides>
void RunSideBySide(bool split, Here here, Besides besides)
{
    std::exception_ptr besidesFailed;
    const auto guarded = [&] {
        try {
            besides();
        } catch (...) {
            besidesFailed = std::current_exception();
        }
    };
    std::optional<std::thread> worker;
    if (split) {
        try {
            worker.emplace(guarded);
        } catch (const std::system_error&) {
            worker.reset();
        }
    }
    std::exception_ptr hereFailed;
    try {
        here();
    } catch (...) {
        hereFailed = std::current_exception();
    }
    if (worker) {
        worker->join();
    } else if (!hereFailed) {
        guarded();
    }
    for (const std::exception_ptr& failed : {hereFailed, besidesFailed}) {
        if (failed) {
            std::rethrow_exception(failed);
        }
    }
}

}  // namespace quorvant::rolling
