#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "LimitTestSupport.h"
#include "leq/LogHeader.h"
#include "limits/CProfileEvaluator.h"

namespace quorvant {
namespace {

struct Stretch {
    std::size_t seconds;
    double level;
};

// A rule's evaluator fed one-second records from local midnight, so that a block begins with
// the first of them.
class Fed {
public:
    Fed(WindowKind kind, std::uint32_t seconds, double limit)
    {
        m_profile.name = "test";
        LimitRule rule;
        rule.name = "LAeq";
        rule.window = {kind, seconds};
        rule.levels = {limit, std::nullopt};
        m_profile.rules.push_back(rule);
        m_evaluator.emplace(m_profile, LimitLogFacts{kWeightingA, false});
    }

    void Add(const std::vector<Stretch>& stretches)
    {
        for (const Stretch& stretch : stretches) {
            for (std::size_t i = 0; i < stretch.seconds; ++i) {
                LimitRecord record;
                record.time = ++m_time;
                record.absoluteTime = m_start + record.time;
                record.duration = 1.0;
                record.leq = stretch.level;
                m_evaluator->Add(record);
            }
        }
    }

    std::optional<LimitProjection> Projection() const { return m_evaluator->Projection(0); }
    bool Exceeding() const
    {
        const std::optional<RuleValue>& value = m_evaluator->Running(0);
        return value && Exceeds(value->Level(), value->levels->limit);
    }
    std::uint32_t Time() const { return m_time; }

private:
    LimitProfile m_profile;
    std::optional<CProfileEvaluator> m_evaluator;
    std::int64_t m_start = test::LocalMidnight(2026, 6, 1);
    std::uint32_t m_time = 0;
};

// Each projection is checked against what happens: the records go on at the level it assumed,
// and the first one whose value is above the limit ends the second it named. Where it is known
// by hand, that second is written out too.
TEST(LimitProjection, SaysTheSecondTheValueCrossesAtTheCurrentLevel)
{
    struct Case {
        const char* name;
        WindowKind kind;
        std::uint32_t seconds;
        std::vector<Stretch> records;
        std::optional<std::uint32_t> crossing;  // record time; 0: as the records show
    };
    const Case cases[] = {
        {"a 30-min block at 97 dB, then 102 dB",
         WindowKind::Blocks,
         1800,
         {{900, 97}, {1, 102}},
         1236},
        {"a 10-min sliding window full of 97 dB, then 102 dB",
         WindowKind::Sliding,
         600,
         {{600, 97}, {1, 102}},
         763},
        {"quiet records leave a window whose recent ones are loud",
         WindowKind::Sliding,
         100,
         {{50, 80}, {49, 100.5}, {1, 99.5}},
         0},
        {"a block that ends before it would cross",
         WindowKind::Blocks,
         1800,
         {{1700, 97}, {1, 102}},
         std::nullopt},
        {"a level under the limit with nothing loud to leave",
         WindowKind::Sliding,
         600,
         {{600, 97}, {1, 98.9}},
         std::nullopt},
        {"above already", WindowKind::Sliding, 60, {{60, 100}}, std::nullopt},
    };
    for (const Case& c : cases) {
        Fed fed(c.kind, c.seconds, 99.0);
        fed.Add(c.records);
        const std::optional<LimitProjection> projection = fed.Projection();
        ASSERT_EQ(projection.has_value(), c.crossing.has_value()) << c.name;
        const double level = c.records.back().level;
        const std::uint32_t from = fed.Time();
        while (!fed.Exceeding() && fed.Time() < from + 2 * c.seconds) {
            fed.Add({{1, level}});
        }
        if (!projection) {
            if (c.kind == WindowKind::Blocks) {
                continue;  // the next block may cross, which no projection of this one says
            }
            EXPECT_FALSE(fed.Exceeding() && fed.Time() > from)
                << c.name << " crossed at " << fed.Time();
            continue;
        }
        EXPECT_DOUBLE_EQ(projection->limit, 99.0);
        EXPECT_DOUBLE_EQ(projection->level, level);
        const std::uint32_t named =
            from + static_cast<std::uint32_t>(std::ceil(projection->seconds));
        EXPECT_EQ(named, fed.Time()) << c.name << ": " << projection->seconds << " s";
        if (*c.crossing != 0) {
            EXPECT_EQ(named, *c.crossing) << c.name;
        }
    }
}

TEST(LimitProjection, ReadsAsALineForTheStatus)
{
    EXPECT_EQ(ProjectionText("LAeq 30 min", {334.2, 99.0, 102.04}),
              "LAeq 30 min reaches its limit of 99 dB in 05m35s at the current 102.0 dB");
}

}  // namespace
}  // namespace quorvant
