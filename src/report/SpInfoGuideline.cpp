/*
 * Turns the guideline's tables and formulas into functions without state: each result depends on
 * the arguments and the constants below. List items and stored values map both ways for K1 and
 * Sigma 1. The measurement uncertainty computed here can be passed on to SpInfoWarningLevels,
 * which takes it off the limits of the age class.
 */
#include "report/SpInfoGuideline.h"

#include <cmath>

namespace quorvant {

namespace {

constexpr double kK1Values[] = {0.0, -2.5, -1.0};
constexpr double kSigma1Class1[] = {0.5, 1.2, 1.5};
constexpr double kSigma1Other[] = {0.75, 1.3, 1.6};
constexpr SpInfoLimits kLimitsByAge[] = {{100.0, 115.0}, {97.0, 110.0}, {90.0, 110.0}};
constexpr int kStrictestAgeClass = 2;
constexpr double kK5WarningAbove = 5.0;
// Below this the square root is not taken; MO is then as good as zero.
constexpr double kSmallestVariance = 1e-87;
constexpr double kSmallestUncertainty = 2.0 * 1e-38;

// Keeps an item inside the three-entry tables: -1 becomes 0 and 7 becomes 2.
int ClampItem(int item)
{
    return item < 0 ? 0 : (item > 2 ? 2 : item);
}

}  // namespace

bool IsMovingAudience(std::int32_t arrangementType)
{
    // Negative types count as moving here; SpInfoK3 excludes them with a test of its own.
    return arrangementType < 2;
}

bool IsOutdoors(std::int32_t arrangementType)
{
    return arrangementType == 1 || arrangementType == 3;
}

double SpInfoK1(int microphoneItem)
{
    return kK1Values[ClampItem(microphoneItem)];
}

int SpInfoK1Item(double k1)
{
    for (int item = 0; item < 3; ++item) {
        // Exact comparison works because the three table values have exact binary forms.
        if (kK1Values[item] == k1) {
            return item;
        }
    }
    return 0;
}

double SpInfoK3(std::int32_t arrangementType, double levelPosition1, double levelPosition2)
{
    const double d = levelPosition1 - levelPosition2;
    // The negated comparison also sends a NaN difference to 0.
    if (arrangementType < 0 || !IsMovingAudience(arrangementType) || !(d >= 2.0)) {
        return 0.0;
    }
    // The upper bounds are inclusive and must be tested in rising order: 84 dB against 78 dB gives
    // d = 6 and -1.5.
    if (d <= 4.0) {
        return -1.0;
    }
    if (d <= 6.0) {
        return -1.5;
    }
    if (d <= 9.0) {
        return -2.0;
    }
    if (d <= 20.0) {
        return -2.5;
    }
    return -3.0;
}

double SpInfoK5(double referenceLevel, double measuredLevel)
{
    return referenceLevel - measuredLevel;
}

bool SpInfoK5Warning(std::int32_t arrangementType, double referenceLevel, double measuredLevel)
{
    return IsMovingAudience(arrangementType) &&
           SpInfoK5(referenceLevel, measuredLevel) > kK5WarningAbove;
}

SpInfoCorrections SpInfoCorrectionsFor(std::int32_t arrangementType, double k1,
                                       double k3LevelPosition1, double k3LevelPosition2,
                                       double referenceLevel, double measuredLevel)
{
    const double k5 = SpInfoK5(referenceLevel, measuredLevel);
    const double k3 = SpInfoK3(arrangementType, k3LevelPosition1, k3LevelPosition2);
    // With K1 = -2.5, K5 = 3 and K3 = -1, the LAF correction is 0.5 and the LAeq correction -0.5.
    return {k1 + k5, k1 + k5 + k3};
}

double SpInfoSigma1(bool class1Microphone, int placementItem)
{
    const int item = ClampItem(placementItem);
    return class1Microphone ? kSigma1Class1[item] : kSigma1Other[item];
}

int SpInfoSigma1Item(double sigma1)
{
    // The thresholds lie between the items of both Sigma 1 tables (0.5 and 0.75, 1.2 and 1.3, 1.5
    // and 1.6), so the microphone class need not be known.
    if (sigma1 < 0.8) {
        return 0;
    }
    return sigma1 < 1.4 ? 1 : 2;
}

double SpInfoMeasurementUncertainty(double sigma1, double sigma2, double sigma3, bool outdoors)
{
    const double q = outdoors ? 10.0 : 5.0;
    // Only sigma1 is squared. Sigma values 1.2, 0.5 and 4 outdoors give 0.4 + 1.44 + 0.5 = 2.34
    // and an MO of about 3.06.
    const double variance = sigma3 / q + sigma1 * sigma1 + sigma2;
    // Written as a negation so that NaN, like a negative sum, never reaches the square root.
    if (!(variance >= kSmallestVariance)) {
        return kSmallestUncertainty;
    }
    return 2.0 * std::sqrt(variance);
}

SpInfoLimits SpInfoLimitsFor(int ageClass)
{
    if (ageClass < 0 || ageClass > kStrictestAgeClass) {
        ageClass = kStrictestAgeClass;
    }
    return kLimitsByAge[ageClass];
}

SpInfoLimits SpInfoWarningLevels(int ageClass, double measurementUncertainty)
{
    const SpInfoLimits limits = SpInfoLimitsFor(ageClass);
    return {limits.laeq - measurementUncertainty, limits.laf - measurementUncertainty};
}

}  // namespace quorvant
