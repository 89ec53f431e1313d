// What a profile's rules cost a live log: the processor time of taking one closed record
// through 20 rules (sliding hours and quarter hours, clock blocks with a night schedule, the
// whole log, records' maxima and peaks, A and C weighting from the bands) and following their
// alarms, against the record interval of one second. Two days of records whose level swings
// across the limits, so that alarms open and close all along. One run, the ratio printed
// against its target; the exit status tells whether it was met.
#include <time.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "leq/LogHeader.h"
#include "leq/LogRecord.h"
#include "limits/CLiveLimits.h"
#include "limits/LimitProfile.h"
#include "limits/LimitRecord.h"

namespace {

using namespace quorvant;

constexpr double kIntervalSeconds = 1.0;
constexpr std::uint32_t kRecords = 2 * 86400;
constexpr double kTarget = 0.01;

// Twenty rules of the kinds the shipped profiles use, with warnings, schedules, minimum
// durations and hysteresis.
constexpr const char* kProfile = R"({"name": "twenty rules", "rules": [
 {"name": "LAeq 60 min", "metric": "LAeq", "window": {"kind": "sliding", "seconds": 3600},
  "limit": 100, "warning": 97},
 {"name": "LCeq 60 min", "metric": "LCeq", "window": {"kind": "sliding", "seconds": 3600},
  "limit": 115, "warning": 112},
 {"name": "LAeq 60 min night", "metric": "LAeq", "window": {"kind": "sliding", "seconds": 3600},
  "limit": 100, "schedule": [{"from": "22:00", "limit": 93}, {"from": "07:00", "limit": 100}]},
 {"name": "LAeq 15 min", "metric": "LAeq", "window": {"kind": "sliding", "seconds": 900},
  "limit": 95, "warning": 93, "min_duration": 30},
 {"name": "LCeq 15 min", "metric": "LCeq", "window": {"kind": "sliding", "seconds": 900},
  "limit": 110},
 {"name": "LAeq 15 min b", "metric": "LAeq", "window": {"kind": "sliding", "seconds": 900},
  "limit": 102, "hysteresis": 2},
 {"name": "LCeq 15 min b", "metric": "LCeq", "window": {"kind": "sliding", "seconds": 900},
  "limit": 118},
 {"name": "LAeq 5 min", "metric": "LAeq", "window": {"kind": "sliding", "seconds": 300},
  "limit": 100},
 {"name": "LAeq 1 min", "metric": "LAeq", "window": {"kind": "sliding", "seconds": 60},
  "limit": 100, "min_duration": 10},
 {"name": "LAeq 30 min blocks", "metric": "LAeq", "window": {"kind": "blocks", "seconds": 1800},
  "limit": 99, "warning": 97,
  "schedule": [{"from": "22:00", "limit": 95, "warning": 93}, {"from": "07:00", "limit": 99}]},
 {"name": "LCeq 30 min blocks", "metric": "LCeq", "window": {"kind": "blocks", "seconds": 1800},
  "limit": 118},
 {"name": "LAeq 15 min blocks", "metric": "LAeq", "window": {"kind": "blocks", "seconds": 900},
  "limit": 102},
 {"name": "LAeq hour blocks", "metric": "LAeq", "window": {"kind": "blocks", "seconds": 3600},
  "limit": 100},
 {"name": "LAeq event", "metric": "LAeq", "window": {"kind": "whole"}, "limit": 100},
 {"name": "LCeq event", "metric": "LCeq", "window": {"kind": "whole"}, "limit": 115},
 {"name": "LAFmax", "metric": "Lmax", "window": {"kind": "record"}, "limit": 115,
  "warning": 112},
 {"name": "LAFmax b", "metric": "Lmax", "window": {"kind": "record"}, "limit": 125},
 {"name": "LCpeak", "metric": "LCpeak", "window": {"kind": "record"}, "limit": 135},
 {"name": "LCpeak b", "metric": "LCpeak", "window": {"kind": "record"}, "limit": 130,
  "min_duration": 5},
 {"name": "LCpeak c", "metric": "LCpeak", "window": {"kind": "record"}, "limit": 140}]})";

double Clock(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A level that swings across the limits over minutes and hours.
OctaveLogRecord RecordAt(std::uint32_t t)
{
    OctaveLogRecord record{};
    record.time = t;
    record.duration = static_cast<float>(kIntervalSeconds);
    const double level = 92.0 + 8.0 * std::sin(t / 700.0) + 5.0 * std::sin(t / 37.0);
    record.level = record.intervalLeq = static_cast<float>(level);
    record.maxLevel = static_cast<float>(level + 14.0);
    record.peak = static_cast<float>(level + 34.0);
    for (int band = 0; band < kBandCount; ++band) {
        record.bandIntervalLeq[band] = static_cast<float>(level - 6.0 + (band % 4));
    }
    return record;
}

}  // namespace

int main()
{
    LimitProfile profile;
    std::string error;
    if (!ReadLimitProfile(kProfile, profile, error)) {
        std::fprintf(stderr, "the profile does not read: %s\n", error.c_str());
        return 2;
    }
    LogHeader header{};
    header.startTime = 1797710400;  // 2026-12-19 20:00 UTC
    header.weighting = kWeightingA;
    header.flags = kLogFlagOctave;
    CLiveLimits limits(profile, LimitFactsOf(header), 600);
    std::size_t changes = 0;
    const double cpu = Clock(CLOCK_PROCESS_CPUTIME_ID);
    for (std::uint32_t t = 1; t <= kRecords; ++t) {
        changes += limits.Add(LimitRecordOf(header, RecordAt(t))).size();
    }
    const double perRecord = (Clock(CLOCK_PROCESS_CPUTIME_ID) - cpu) / kRecords;
    std::printf("%zu rules, %u records, %zu alarm changes: %.2f us processor per record\n",
                profile.rules.size(), kRecords, changes, perRecord * 1e6);
    const double ratio = perRecord / kIntervalSeconds;
    const bool met = ratio <= kTarget;
    std::printf("ratio %-40s %10.6f (target <= %g) %s  %s\n", "LiveRulesPerRecord / Interval",
                ratio, kTarget, met ? "MET" : "MISSED",
                "20 rules' processor time per record at one record a second");
    return met ? 0 : 1;
}
