/*
 * Checks the percentile sample against fixed results and against a slower search that defines the
 * right answer. Values are added one by one, the sample is finished, and levels are then read from
 * it. The reference shares the bisection with the code under test but counts the values above a
 * guess in a plain pass, so differences point to the counting or to the bounds.
 */
#include "leq/CPercentileSample.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "leq/PercentileBisection.h"

using quorvant::CPercentileSample;

namespace {

CPercentileSample SampleOf(const std::vector<float>& values)
{
    CPercentileSample sample;
    for (float v : values) {
        sample.Add(v);
    }
    // Finish has to come after the last Add and before the first Level.
    sample.Finish();
    return sample;
}

// The search counting "above" by a plain pass over the values: the definition the sorted sample
// must reproduce exactly.
double CountingPercentile(double n, const std::vector<float>& values, bool clampToMax)
{
    float min = 999.0f;
    float max = -999.0f;
    for (float v : values) {
        if (v == quorvant::kUnknownFieldValue) {
            // A single unknown value leaves the whole sample without an answer.
            return -1.0;
        }
        if (quorvant::IsNonFinitePattern(v)) {
            continue;
        }
        min = std::min(min, v);
        max = std::max(max, v);
    }
    auto countAbove = [&](float guess) {
        std::size_t above = 0;
        for (float v : values) {
            // Infinity counts as above every guess, while NaN and minus infinity never do. All of
            // them still count in the total size passed on below.
            above += v > guess ? 1 : 0;
        }
        return above;
    };
    return quorvant::BisectPercentile(n, min, max, values.size(), countAbove, clampToMax);
}

}  // namespace

TEST(PercentileSample, TwoLevelsOfEqualShare)
{
    std::vector<float> values(100, 50.0f);
    values.insert(values.end(), 100, 60.0f);
    const CPercentileSample sample = SampleOf(values);
    EXPECT_EQ(sample.Level(50, true), 55.0);
    // Every guess between the two levels has half the values above it, so the search keeps halving
    // towards 50. Its tenth guess is 50 + 10/1024 = 50.009765625; for 10 percent it mirrors this
    // below 60.
    EXPECT_EQ(sample.Level(90, true), 50.009765625);
    EXPECT_EQ(sample.Level(10, true), 59.990234375);
}

TEST(PercentileSample, NoAnswerGivesMinusOne)
{
    EXPECT_EQ(SampleOf({}).Level(50, true), -1.0);
    EXPECT_EQ(SampleOf({70.0f, 70.0f, 70.0f}).Level(50, true), -1.0);
    EXPECT_EQ(SampleOf({50.0f, -999.0f, 60.0f}).Level(50, true), -1.0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(SampleOf({nan, nan}).Level(50, true), -1.0);
}

TEST(PercentileSample, NonFiniteValuesStayOutOfTheBoundsButCount)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<float> values = {50.0f, 60.0f, inf, nan, 55.0f, -inf, 52.0f, 58.0f};
    const CPercentileSample sample = SampleOf(values);
    for (double n : {1.0, 10.0, 33.3, 50.0, 90.0, 99.0}) {
        EXPECT_EQ(sample.Level(n, true), CountingPercentile(n, values, true)) << n;
        EXPECT_EQ(sample.Level(n, false), CountingPercentile(n, values, false)) << n;
    }
}

TEST(PercentileSample, MatchesTheCountingSearchOnNoisyLevels)
{
    std::mt19937 random(7);
    std::normal_distribution<float> level(65.0f, 8.0f);
    std::vector<float> values(5000);
    for (float& v : values) {
        v = std::round(level(random) * 10.0f) / 10.0f;  // device resolution: ties are common
    }
    const CPercentileSample sample = SampleOf(values);
    for (double n : {1.0, 5.0, 10.0, 50.0, 90.0, 95.0, 99.0, 12.345}) {
        EXPECT_EQ(sample.Level(n, true), CountingPercentile(n, values, true)) << n;
        EXPECT_EQ(sample.Level(n, false), CountingPercentile(n, values, false)) << n;
    }
}
