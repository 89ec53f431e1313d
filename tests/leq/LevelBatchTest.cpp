/*
 * Compares the batch exponential, logarithm, energy and certain-level functions with references
 * worked out one element at a time. The first tests take a long double result as exact and measure
 * the batch's distance from it in steps of a double, keeping the worst distance over all
 * arguments. The last test takes the scalar decision as its reference and also counts how often
 * each side is certain. The generators have fixed seeds, so a failure comes back on the next run.
 */
#include "leq/LevelBatch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/Energy.h"
#include "leq/LevelCertainty.h"

namespace quorvant {
namespace {

// Distance of `value` from `exact` in units in the last place of a double near `exact`.
double UlpsFrom(double value, long double exact)
{
    // The step size is taken at the reference rounded to double, while the difference below is
    // formed in long double, so that fractions of a step survive. Near 1.0 a step is 2^-52, and a
    // value one double above 1.0 counts as 1.
    const double rounded = static_cast<double>(exact);
    // Measured on the magnitude and away from zero, so that x and -x get the same step. At an
    // exact 0 the step is the smallest subnormal, which makes the ratio useless there; the
    // logarithm of 1 is therefore checked separately.
    const double unit = std::nextafter(std::fabs(rounded), INFINITY) - std::fabs(rounded);
    return static_cast<double>(std::fabs(static_cast<long double>(value) - exact)) / unit;
}

// Arguments spread over the whole range, plus the places where the reductions change branch.
std::vector<double> ExpArguments()
{
    std::mt19937_64 random(5);
    // A double overflows above about exp(709.8) and leaves the normal range below about
    // exp(-708.4); 700 either way keeps the results normal, where a step has its full relative
    // precision.
    std::uniform_real_distribution<double> wide(-700.0, 700.0);
    // 400 dB times ln(10)/10 is about 92.10, so 92.2 reaches just past the edge.
    std::uniform_real_distribution<double> energy(-92.2, 92.2);  // ±400 dB
    std::vector<double> x = {0.0,         -0.0,         1e-300, 1e-20, -1e-20,
                             0.5 * M_LN2, -0.5 * M_LN2, M_LN2,  700.0, -700.0};
    for (int k = -12; k <= 12; ++k) {
        const double middle = (k + 0.5) * M_LN2;  // where the rounding of k flips
        // The tie and its two neighbours put arguments on both sides of the flip. For k = 0 they
        // lie around 0.3466.
        x.insert(x.end(),
                 {std::nextafter(middle, -INFINITY), middle, std::nextafter(middle, INFINITY)});
    }
    for (int i = 0; i < 200000; ++i) {
        x.push_back(i % 2 == 0 ? wide(random) : energy(random));
    }
    return x;
}

std::vector<double> LogArguments()
{
    std::mt19937_64 random(6);
    std::uniform_real_distribution<double> exponent(-1000.0, 1000.0);
    std::uniform_real_distribution<double> nearOne(-1e-6, 1e-6);
    // Close to 1 the logarithm is tiny, about -1.1e-16 one double below it, so an absolute error
    // that is harmless elsewhere would be many steps here.
    std::vector<double> x = {1.0,
                             std::nextafter(1.0, 0.0),
                             std::nextafter(1.0, 2.0),
                             2.0,
                             0.5,
                             M_SQRT2,
                             M_SQRT1_2,
                             1e-300,
                             1e300,
                             1e-30,
                             1e30};
    for (double root : {M_SQRT2, M_SQRT1_2, 2.0 * M_SQRT2, 0.5 * M_SQRT1_2}) {
        // All four roots lie between 0 and 4 (the largest is about 2.83), so these calls give the
        // double just below and the one just above.
        x.insert(x.end(), {std::nextafter(root, 0.0), std::nextafter(root, 4.0)});
    }
    for (int i = 0; i < 200000; ++i) {
        // A third of the values lie within a millionth of 1. The others are powers of ten with
        // exponents up to 1000 / 3.5, about 285.7 either way, which stays inside the normal range
        // of a double.
        x.push_back(i % 3 == 0 ? 1.0 + nearOne(random) : std::pow(10.0, exponent(random) / 3.5));
    }
    return x;
}

TEST(LevelBatchTest, ExponentialAndLogarithmStayWithinTheirBound)
{
    const std::vector<double> expArguments = ExpArguments();
    std::vector<double> out(expArguments.size());
    BatchExp(expArguments.data(), out.data(), out.size());
    double worst = 0.0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        worst =
            std::max(worst, UlpsFrom(out[k], std::exp(static_cast<long double>(expArguments[k]))));
    }
    EXPECT_LE(worst, kBatchMathUlps) << "exp";

    const std::vector<double> logArguments = LogArguments();
    // The two argument lists differ in length (200085 and 200019), and both the call and the loop
    // below take their count from this vector.
    out.resize(logArguments.size());
    BatchLog(logArguments.data(), out.data(), out.size());
    worst = 0.0;
    for (std::size_t k = 0; k < out.size(); ++k) {
        // The exact result is 0, where a distance in steps means nothing, so equality is asked for
        // instead.
        if (logArguments[k] == 1.0) {
            EXPECT_EQ(out[k], 0.0);
            continue;
        }
        worst =
            std::max(worst, UlpsFrom(out[k], std::log(static_cast<long double>(logArguments[k]))));
    }
    EXPECT_LE(worst, kBatchMathUlps) << "log";
}

TEST(LevelBatchTest, EnergiesMatchTheScalarFormulaWithinTheBound)
{
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> level(-400.0, 400.0);
    std::uniform_real_distribution<double> duration(0.0, 100.0);
    std::vector<double> levels, durations;
    for (int i = 0; i < 100000; ++i) {
        // Rounded to float first, then widened, so the batch gets levels that a float can hold.
        levels.push_back(static_cast<float>(level(random)));
        durations.push_back(i % 10 == 0 ? 1.0 : duration(random));
    }
    std::vector<double> energies(levels.size());
    BatchEnergies(levels.data(), durations.data(), energies.data(), energies.size());
    double worst = 0.0;
    for (std::size_t k = 0; k < levels.size(); ++k) {
        // The reference starts from this rounded product, not from the mathematical one. Near 92
        // the rounding can be off by 2^-47, which the exponential turns into 32 steps or more of
        // the result; that would drown the error being measured.
        const double x = levels[k] * 0.23025850929940456840;
        worst = std::max(
            worst, UlpsFrom(energies[k], std::exp(static_cast<long double>(x)) * durations[k]));
    }
    // The extra step is room for the multiplication by the duration, which rounds once more.
    EXPECT_LE(worst, kBatchMathUlps + 1.0);
}

// Every count up to a few groups of lanes, so that the padded last group is used at every fill.
TEST(LevelBatchTest, EveryCountGivesEveryElement)
{
    for (std::size_t count = 0; count <= 11; ++count) {
        // One element more than the count serves as a guard. The logarithms of 1 to 11 are not
        // negative, so -1 cannot be mistaken for a result. With a count of 0 the guard is all
        // there is.
        std::vector<double> x(count), out(count + 1, -1.0);
        for (std::size_t k = 0; k < count; ++k) {
            x[k] = 1.0 + static_cast<double>(k);
        }
        BatchLog(x.data(), out.data(), count);
        for (std::size_t k = 0; k < count; ++k) {
            EXPECT_NEAR(out[k], std::log(x[k]), 1e-15) << count << " " << k;
        }
        EXPECT_EQ(out[count], -1.0) << "wrote past the end at " << count;
    }
}

// A certified float is the float the exact level rounds to, and the batch certifies as often
// as the one-at-a-time decision; outside its domain it certifies nothing.
TEST(LevelBatchTest, CertainLevelsAreTheExactFloats)
{
    std::mt19937_64 random(8);
    // Gives means from 1e-3 to 1e16.
    std::uniform_real_distribution<double> level(-30.0, 160.0);
    std::vector<double> means, uncertainties;
    for (int i = 0; i < 200000; ++i) {
        means.push_back(std::pow(10.0, level(random) / 10.0));
        // Up to the thousandth the batch still decides at; wide ones seldom give one float.
        uncertainties.push_back(i % 7 == 0 ? 1e-10 : (i % 1009 == 0 ? 1e-3 * (i % 3) : 1e-13));
    }
    // Outside the domain, or too uncertain to tell: not certain.
    means.insert(means.end(), {0.0, -1.0, 1e-31, 1e31, NAN, INFINITY, 100.0, 100.0});
    // Pairs up with the eight means above: six bad means with no uncertainty, then two good means
    // with an unusable one, so each reason for refusing is tried by itself. The check near the end
    // finds them by counting back eight.
    uncertainties.insert(uncertainties.end(), {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, INFINITY, NAN});
    const double offset = 0.3;
    // With a time of 1 everywhere, the batch is handed the same mean as the scalar call.
    const std::vector<double> times(means.size(), 1.0);
    std::vector<float> levels(means.size());
    std::vector<std::uint8_t> certain(means.size());
    BatchCertainLevelFloats(means.data(), times.data(), uncertainties.data(), offset, levels.data(),
                            certain.data(), means.size());
    std::size_t batchCertain = 0, scalarCertain = 0;
    for (std::size_t k = 0; k < means.size(); ++k) {
        const auto scalar = CertainLevelFloat(means[k], uncertainties[k], offset);
        scalarCertain += scalar ? 1 : 0;
        // A level without certainty is not looked at; a caller has to work it out another way.
        if (certain[k] == 0) {
            continue;
        }
        ++batchCertain;
        // Formed in double and rounded to float once, at the end. A mean of 100 stands for 20 dB,
        // which the offset makes 20.3.
        const float exact = static_cast<float>(EnergyToLevel(means[k]) + offset);
        ASSERT_EQ(levels[k], exact) << "mean " << means[k];
        // The two may differ on whether a level is certain, but not on the float when both are.
        if (scalar) {
            ASSERT_EQ(levels[k], *scalar);
        }
    }
    for (std::size_t k = means.size() - 8; k < means.size(); ++k) {
        EXPECT_EQ(certain[k], 0) << "mean " << means[k] << " uncertainty " << uncertainties[k];
    }
    // The batch may give up a little more often than the scalar decision. The second limit, above
    // 198000 of the 200000 ordinary means, keeps the test from passing when both sides give up.
    EXPECT_GT(batchCertain, 0.99 * static_cast<double>(scalarCertain));
    EXPECT_GT(batchCertain, 0.99 * static_cast<double>(means.size() - 8));
}

}  // namespace
}  // namespace quorvant
