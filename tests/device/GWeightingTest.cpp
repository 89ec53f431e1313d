#include <gtest/gtest.h>

#include <cmath>

#include "device/CMicCalibration.h"
#include "device/GWeighting.h"

namespace quorvant {
namespace {

// IEC 61672-1 Table 3: A and C weightings at the exact base-ten octave frequencies, rounded to
// 0.1 dB by the standard itself.
struct TableRow {
    int exponent;  // frequency = 1000 * 10^(exponent / 10)
    double a;
    double c;
};

constexpr TableRow kTable[] = {
    {-15, -39.4, -3.0}, {-12, -26.2, -0.8}, {-9, -16.1, -0.2},   {-6, -8.6, 0.0},
    {-3, -3.2, 0.0},    {0, 0.0, 0.0},      {3, 1.2, -0.2},      {6, 1.0, -0.8},
    {9, -1.1, -3.0},    {12, -6.6, -8.5},   {-20, -70.4, -14.3}, {13, -9.3, -11.2},
};

TEST(GWeighting, TheStandardsTableComesOutWithinItsRounding)
{
    for (const TableRow& row : kTable) {
        const double f = 1000.0 * std::pow(10.0, row.exponent / 10.0);
        EXPECT_NEAR(GWeighting::RelativeDb(GWeighting::kA, f), row.a, 0.05) << f << " Hz";
        EXPECT_NEAR(GWeighting::RelativeDb(GWeighting::kC, f), row.c, 0.05) << f << " Hz";
    }
    EXPECT_EQ(GWeighting::RelativeDb(GWeighting::kA, 1000.0), 0.0);
    EXPECT_EQ(GWeighting::RelativeDb(GWeighting::kC, 1000.0), 0.0);
    // The standard's normalisation constants are the magnitudes at 1 kHz.
    EXPECT_NEAR(20.0 * std::log10(GWeighting::Magnitude(GWeighting::kA, 1000.0)), -2.000, 0.001);
    EXPECT_NEAR(20.0 * std::log10(GWeighting::Magnitude(GWeighting::kC, 1000.0)), -0.062, 0.001);
}

TEST(GWeighting, CorrectionTakesTheDevicesWeightingOffAgain)
{
    // A calibrator at 250 Hz read through A weighting shows 8.67 dB less than at 1 kHz.
    EXPECT_NEAR(WeightingCorrection(85.33, 250.0, 1), 94.0, 0.005);
    EXPECT_NEAR(WeightingCorrection(94.0, 250.0, 2), 94.0, 0.005);
    EXPECT_DOUBLE_EQ(WeightingCorrection(94.0, 1000.0, 1), 94.0);
    for (const int flat : {0, 3, -1, 7}) {
        EXPECT_DOUBLE_EQ(WeightingCorrection(91.2, 250.0, flat), 91.2) << flat;
    }
}

TEST(MicCalibrationFactor, FollowsTheLevelDifferenceWithinItsLimits)
{
    EXPECT_NEAR(CMicCalibration::SensitivityFactor(93.2, 94.0), 0.912011, 1e-6);
    EXPECT_EQ(CMicCalibration::SensitivityFactor(94.0, 94.0), 1.0);
    EXPECT_NEAR(CMicCalibration::SensitivityFactor(100.0, 94.0), 1.995262, 1e-6);
    EXPECT_DOUBLE_EQ(CMicCalibration::SensitivityFactor(400.0, 94.0), 1.0686474e13);
    EXPECT_DOUBLE_EQ(CMicCalibration::SensitivityFactor(-800.0, 94.0), 1e-38);
    EXPECT_NEAR(CMicCalibration::FactorDistanceDb(0.912011, 1.0), 0.8, 1e-5);
    EXPECT_NEAR(CMicCalibration::FactorDistanceDb(1.0, 0.912011), 0.8, 1e-5);
}

}  // namespace
}  // namespace quorvant
