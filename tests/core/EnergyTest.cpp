#include "core/Energy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using quorvant::EnergyStep;

TEST(EnergyStep, AveragesEqualLevelsToTheSameLevel)
{
    // 60 s at 80 dB followed by 60 s at 80 dB is 80 dB.
    EXPECT_NEAR(EnergyStep(80.0, 120.0, 80.0, 60.0), 80.0, 1e-12);
}

TEST(EnergyStep, WeighsByDuration)
{
    struct Case {
        double running, total, level, length, expected;
    };
    const Case cases[] = {
        // equal halves 70 and 80 dB: 10*log10((1e7 + 1e8) / 2)
        {70.0, 2.0, 80.0, 1.0, 10.0 * std::log10((1e7 + 1e8) / 2.0)},
        // first interval: nothing before it, the result is the interval level
        {0.0, 10.0, 93.5, 10.0, 93.5},
        // 9 s at 60 dB then 1 s at 90 dB
        {60.0, 10.0, 90.0, 1.0, 10.0 * std::log10((9e6 + 1e9) / 10.0)},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(EnergyStep(c.running, c.total, c.level, c.length), c.expected, 1e-9)
            << c.running << " over " << c.total << " with " << c.level << " for " << c.length;
    }
}

TEST(EnergyStep, ClampsAtTheBounds)
{
    EXPECT_EQ(EnergyStep(0.0, 1.0, 400.0, 1.0), 380.0);    // mean energy above 1e38
    EXPECT_EQ(EnergyStep(0.0, 1.0, -400.0, 1.0), -380.0);  // mean energy below 1e-38
    EXPECT_EQ(EnergyStep(60.0, 1.0, 50.0, 2.0), -380.0);   // negative mean energy
    EXPECT_EQ(EnergyStep(50.0, 0.0, 50.0, 0.0), -380.0);   // 0/0: nothing accumulated
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(EnergyStep(nan, 1.0, 50.0, 1.0), -380.0);
}
