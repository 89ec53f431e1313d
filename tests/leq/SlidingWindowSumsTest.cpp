#include "leq/SlidingWindowSums.h"

#include <gtest/gtest.h>

#include "leq/ChunkedWindowSums.h"

#include <cmath>
#include <deque>
#include <random>

namespace quorvant {
namespace {

// The bound must hold whatever the window does: grow past its first ring, shrink to nothing,
// and carry energies twenty orders of magnitude apart, where the drift of a subtracting sum
// is largest. The terms held are summed afresh in extended precision to compare.
TEST(SlidingWindowSumsTest, ErrorStaysWithinTheBoundItReports)
{
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> level(-20.0, 130.0);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    SlidingWindowSums sums;
    std::deque<std::pair<double, double>> held;
    std::size_t target = 10;
    std::size_t anchoredChecks = 0;
    for (int step = 0; step < 60000; ++step) {
        if (step % 5000 == 0) {
            target = std::size_t{1} << (random() % 12);  // 1 to 2048 records
        }
        if (held.size() < target || (held.size() == target && unit(random) < 0.5)) {
            // Loud and quiet stretches, and now and then one very loud record.
            const double dB = unit(random) < 0.001 ? 200.0 : level(random);
            const double duration = unit(random) < 0.1 ? 0.0 : std::floor(unit(random) * 4.0);
            const double energy = std::pow(10.0, dB / 10.0) * duration;
            sums.Push(energy, duration);
            held.emplace_back(energy, duration);
        } else if (!held.empty()) {
            sums.Pop();
            held.pop_front();
        }
        ASSERT_EQ(sums.Size(), held.size());
        long double energy = 0.0L;
        long double time = 0.0L;
        for (const auto& [e, d] : held) {
            energy += e;
            time += d;
        }
        // The extended sums themselves are off by far less than a double's unit.
        const long double slack = 1e-16L * (energy + time);
        ASSERT_LE(std::fabs(sums.Energy() - energy), sums.EnergyError() + slack) << step;
        ASSERT_LE(std::fabs(sums.Time() - time), sums.TimeError() + slack) << step;
        if (energy > 0.0L && sums.EnergyError() < 1e-11 * sums.Energy()) {
            ++anchoredChecks;
        }
    }
    // Summing afresh keeps the bound tight enough to certify with most of the time.
    EXPECT_GT(anchoredChecks, 50000u);
}

// Every sum of the last `width` terms stays within the fixed bound, for windows of one term, of a
// few, of more terms than the stream has, and when the stream runs past the length it was said
// to have; loud and quiet stretches twenty orders of magnitude apart.
TEST(ChunkedWindowSumsTest, EverySumIsTheLastTermsWithinTheBound)
{
    const struct {
        std::size_t width;
        std::size_t terms;
        std::size_t expected;
    } cases[] = {{1, 50, 50},        {2, 301, 301},    {7, 1000, 1000}, {600, 5000, 5000},
                 {3600, 9000, 9000}, {5000, 300, 300}, {64, 1000, 10}};
    std::mt19937_64 random(12);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (const auto& c : cases) {
        ChunkedWindowSums sums(c.width, c.expected);
        std::deque<double> held;
        for (std::size_t k = 0; k < c.terms; ++k) {
            const bool loud = (k / 200) % 2 == 0;
            const double term = (unit(random) < 0.05 ? 0.0 : 1.0) *
                                std::pow(10.0, (loud ? 12.0 : -8.0) + unit(random));
            held.push_back(term);
            if (held.size() > c.width) {
                held.pop_front();
            }
            long double exact = 0.0L;
            for (double t : held) {
                exact += t;
            }
            const double sum = sums.Push(term);
            ASSERT_LE(std::fabs(sum - exact), sums.RelativeError() * exact + 1e-300L)
                << "width " << c.width << ", term " << k;
        }
    }
}

}  // namespace
}  // namespace quorvant
