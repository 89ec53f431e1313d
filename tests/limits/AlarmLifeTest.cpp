#include <gtest/gtest.h>

#include <vector>

#include "LimitTestSupport.h"
#include "leq/LogHeader.h"
#include "limits/CLiveLimits.h"

namespace quorvant {
namespace {

LimitProfile OneRule(double minDuration, double hysteresis)
{
    LimitRule rule;
    rule.name = "LCpeak";
    rule.metric = LimitMetric::LCpeak;
    rule.window = {WindowKind::Record, 0};
    rule.levels = {100.0, std::nullopt};
    rule.minDuration = minDuration;
    rule.hysteresis = hysteresis;
    LimitProfile profile;
    profile.name = "p";
    profile.rules = {rule};
    return profile;
}

struct Seen {
    AlarmEvent::Kind kind;
    std::uint32_t time;
};

// One-second records with the given peaks; the events they raise.
std::vector<Seen> Alarms(const LimitProfile& profile, const std::vector<double>& peaks,
                         std::uint32_t reminderSeconds = 0)
{
    CLiveLimits limits(profile, {kWeightingA, false}, reminderSeconds);
    std::vector<Seen> seen;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        LimitRecord record;
        record.time = static_cast<std::uint32_t>(i + 1);
        record.absoluteTime = 1'700'000'000 + record.time;
        record.duration = 1.0;
        record.peak = peaks[i];
        for (const AlarmEvent& event : limits.Add(record)) {
            seen.push_back({event.kind, event.time});
        }
    }
    return seen;
}

std::vector<double> Levels(std::initializer_list<std::pair<double, int>> runs)
{
    std::vector<double> levels;
    for (const auto& [level, seconds] : runs) {
        levels.insert(levels.end(), seconds, level);
    }
    return levels;
}

using Kind = AlarmEvent::Kind;

TEST(AlarmLife, AnEpisodeThatWaversAroundTheLimitIsOneAlarm)
{
    // Above, back between the limit and limit - hysteresis, above again, then quiet.
    const auto seen = Alarms(
        OneRule(0, 1), Levels({{95, 3}, {101, 2}, {99.5, 4}, {102, 1}, {99.2, 3}, {98.9, 2}}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, Kind::Opened);
    EXPECT_EQ(seen[0].time, 4u);
    EXPECT_EQ(seen[1].kind, Kind::Closed);
    EXPECT_EQ(seen[1].time, 14u);  // the first record under 99 dB
}

TEST(AlarmLife, AnAlarmWaitsForTheMinimumDurationBothWays)
{
    // A 5-s blip does not open a 10-s alarm; 15 s above do, after their 10th second; 4 s quiet
    // do not close it, 10 s do.
    const auto seen =
        Alarms(OneRule(10, 1),
               Levels({{90, 5}, {105, 5}, {90, 5}, {105, 15}, {90, 4}, {105, 1}, {90, 12}}));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, Kind::Opened);
    EXPECT_EQ(seen[0].time, 15u + 10u);
    EXPECT_EQ(seen[1].kind, Kind::Closed);
    EXPECT_EQ(seen[1].time, 35u + 10u);
}

TEST(AlarmLife, AnOpenAlarmRemindsAtItsIntervalAndOnlyThen)
{
    const auto seen = Alarms(OneRule(0, 1), Levels({{105, 130}, {90, 1}}), 60);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].kind, Kind::Opened);
    EXPECT_EQ(seen[1].kind, Kind::Reminder);
    EXPECT_EQ(seen[1].time, 61u);
    EXPECT_EQ(seen[2].kind, Kind::Reminder);
    EXPECT_EQ(seen[2].time, 121u);
    EXPECT_EQ(seen[3].kind, Kind::Closed);
}

// The alarm of a clock-block rule follows the block's value so far, and its closing level
// is judged against the limit of the block in force.
TEST(AlarmLife, ABlockRuleAlarmsOnTheRunningBlockValue)
{
    LimitRule rule;
    rule.name = "LAeq 10 min";
    rule.metric = LimitMetric::LAeq;
    rule.window = {WindowKind::Blocks, 600};
    rule.levels = {99.0, 97.0};
    LimitProfile profile;
    profile.rules = {rule};
    CLiveLimits limits(profile, {kWeightingA, false}, 0);
    std::vector<AlarmEvent> events;
    // From local noon, whatever the zone, so that the records begin a block.
    const std::int64_t start = test::LocalMidnight(2026, 5, 4) + 12 * 3600;
    for (std::uint32_t t = 1; t <= 1200; ++t) {
        LimitRecord record;
        record.time = t;
        record.absoluteTime = start + t;
        record.duration = 1.0;
        record.leq = t <= 300 ? 104.0 : 80.0;
        for (AlarmEvent& event : limits.Add(record)) {
            events.push_back(event);
        }
    }
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::Opened);
    EXPECT_EQ(events[0].time, 1u);
    EXPECT_EQ(events[1].kind, Kind::Closed);
    // 300 s at 104 dB stay above 98 dB until the block mean falls: 10log10(300e10.4/t) < 98
    // from t = 1195 s on, after the block has ended: the new block's value closes it at 601 s.
    EXPECT_EQ(events[1].time, 601u);
    EXPECT_NEAR(events[0].peak, 104.0, 1e-9);
}

}  // namespace
}  // namespace quorvant
