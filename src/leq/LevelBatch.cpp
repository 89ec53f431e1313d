#include "leq/LevelBatch.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <limits>
#include <utility>

#include "leq/LevelCertainty.h"

// Each batch function has everything it calls inlined, so that the lanes stay in registers. With
// GCC on x86-64 it also exists in AVX-512 and AVX2 forms, the best one the processor has picked
// once at start-up; elsewhere the same source runs as groups of SSE2 lanes or as plain code.
// A sanitizer's instrumented code cannot run in the resolver that picks the form at start-up.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define QUORVANT_BATCH_CLONES \
    __attribute__((flatten, target_clones("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
#define QUORVANT_BATCH_CLONES __attribute__((flatten))
#endif

// The lane helpers below are internal and always inlined, so the calling convention GCC warns
// about for wide vectors never reaches another file.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace quorvant {

namespace {

constexpr std::size_t kLanes = 8;
using Doubles = double __attribute__((vector_size(kLanes * sizeof(double))));
using Integers = std::int64_t __attribute__((vector_size(kLanes * sizeof(double))));
using Unsigned = std::uint64_t __attribute__((vector_size(kLanes * sizeof(double))));
using Floats = float __attribute__((vector_size(kLanes * sizeof(float))));
using FloatMask = std::int32_t __attribute__((vector_size(kLanes * sizeof(float))));
using Flags = std::uint8_t __attribute__((vector_size(kLanes)));

// ln 2 in two parts; the first has enough trailing zero bits that k · kLn2High is exact for every
// exponent k a double has.
constexpr double kLn2High = 6.93147180369123816490e-01;
constexpr double kLn2Low = 1.90821492927058770002e-10;
constexpr double kLog2E = 1.44269504088896338700e+00;
// Adding this rounds a double below 2^51 in magnitude to an integer and leaves that integer in the
// low bits of the sum.
constexpr double kShifter = 0x1.8p52;
constexpr double kNepersPerDecibel = 0.23025850929940456840;  // ln 10 / 10

Doubles Load(const double* from)
{
    Doubles value;
    std::memcpy(&value, from, sizeof value);
    return value;
}

void Store(double* to, Doubles value)
{
    std::memcpy(to, &value, sizeof value);
}

// 1/n! from n = 13 down to 0, and 2/n for odd n from 21 down to 3.
constexpr double kInverseFactorials[] = {1.0 / 6227020800.0,
                                         1.0 / 479001600.0,
                                         1.0 / 39916800.0,
                                         1.0 / 3628800.0,
                                         1.0 / 362880.0,
                                         1.0 / 40320.0,
                                         1.0 / 5040.0,
                                         1.0 / 720.0,
                                         1.0 / 120.0,
                                         1.0 / 24.0,
                                         1.0 / 6.0,
                                         1.0 / 2.0,
                                         1.0,
                                         1.0};
constexpr double kOddInverses[] = {2.0 / 21.0, 2.0 / 19.0, 2.0 / 17.0, 2.0 / 15.0, 2.0 / 13.0,
                                   2.0 / 11.0, 2.0 / 9.0,  2.0 / 7.0,  2.0 / 5.0,  2.0 / 3.0};

// The polynomial with these coefficients, highest power first, written out in full so that
// nothing but the lanes' own arithmetic is left in the loop.
template <std::size_t N, std::size_t... Power>
Doubles HornerTerms(Doubles x, const double (&coefficients)[N], std::index_sequence<Power...>)
{
    Doubles sum = Doubles{} + coefficients[0];
    ((sum = sum * x + coefficients[Power + 1]), ...);
    return sum;
}

template <std::size_t N>
Doubles Horner(Doubles x, const double (&coefficients)[N])
{
    return HornerTerms(x, coefficients, std::make_index_sequence<N - 1>{});
}

// e^x for |x| <= 700. The reduction x = k ln 2 + r, |r| <= ln 2 / 2, is exact but for the
// rounding of r; the series to r^13 leaves less than a hundredth of a unit; Horner's scheme on
// it, with terms falling from 1, rounds by about a unit; 2^k is exact.
Doubles Exp(Doubles x)
{
    const Doubles shifted = x * kLog2E + kShifter;
    const Doubles k = shifted - kShifter;
    const Doubles r = (x - k * kLn2High) - k * kLn2Low;
    const Doubles series = Horner(r, kInverseFactorials);
    // The low twelve bits of `shifted` hold k; moved into the exponent field they make 2^k.
    const Integers scale = (std::bit_cast<Integers>(shifted) << 52) + (std::int64_t{1023} << 52);
    return series * std::bit_cast<Doubles>(scale);
}

// ln x for positive normal x. x = 2^k z with z in [√½, √2); ln z = 2 atanh(s), s = (z-1)/(z+1),
// |s| <= 0.172, whose odd series to s^21 leaves far less than a unit. s is within a unit, so is
// ln z, and k ln 2 + ln z adds at most two more halves, ln z being at most half of k ln 2.
Doubles Log(Doubles x)
{
    // Unsigned arithmetic wraps where a lane holds no positive normal number, whose result is
    // never used.
    constexpr std::uint64_t kSqrtHalfBits = 0x3fe6a09e667f3bcd;
    const Unsigned bits = std::bit_cast<Unsigned>(x);
    const Integers k = std::bit_cast<Integers>(bits - kSqrtHalfBits) >> 52;
    const Doubles z = std::bit_cast<Doubles>(bits - (std::bit_cast<Unsigned>(k) << 52));
    // k as a double: placed in the low bits of kShifter and taken out again.
    const Doubles kReal =
        std::bit_cast<Doubles>(k + std::bit_cast<std::int64_t>(kShifter)) - kShifter;
    const Doubles s = (z - 1.0) / (z + 1.0);
    const Doubles w = s * s;
    const Doubles series = Horner(w, kOddInverses);
    const Doubles logZ = 2.0 * s + s * w * series;
    return kReal * kLn2High + (kReal * kLn2Low + logZ);
}

// Runs `lanes` over the arrays kLanes at a time; the last few go through a padded copy whose spare
// lanes hold `padding`.
template <std::size_t Inputs, class Lanes>
void ForEachLanes(const double* const (&inputs)[Inputs], std::size_t count, double padding,
                  Lanes lanes)
{
    std::size_t k = 0;
    for (; k + kLanes <= count; k += kLanes) {
        Doubles values[Inputs];
        for (std::size_t input = 0; input < Inputs; ++input) {
            values[input] = Load(inputs[input] + k);
        }
        lanes(k, values, kLanes);
    }
    if (k < count) {
        Doubles values[Inputs];
        for (std::size_t input = 0; input < Inputs; ++input) {
            double padded[kLanes];
            std::fill(std::begin(padded), std::end(padded), padding);
            std::memcpy(padded, inputs[input] + k, (count - k) * sizeof(double));
            values[input] = Load(padded);
        }
        lanes(k, values, count - k);
    }
}

void StoreLanes(double* to, Doubles value, std::size_t used)
{
    if (used == kLanes) {
        Store(to, value);
        return;
    }
    double all[kLanes];
    Store(all, value);
    std::memcpy(to, all, used * sizeof(double));
}

}  // namespace

QUORVANT_BATCH_CLONES void BatchExp(const double* x, double* out, std::size_t count)
{
    ForEachLanes<1>({x}, count, 0.0, [out](std::size_t k, const Doubles* v, std::size_t used) {
        StoreLanes(out + k, Exp(v[0]), used);
    });
}

QUORVANT_BATCH_CLONES void BatchLog(const double* x, double* out, std::size_t count)
{
    ForEachLanes<1>({x}, count, 1.0, [out](std::size_t k, const Doubles* v, std::size_t used) {
        StoreLanes(out + k, Log(v[0]), used);
    });
}

QUORVANT_BATCH_CLONES void BatchEnergies(const double* levels, const double* durations,
                                         double* energies, std::size_t count)
{
    ForEachLanes<2>({levels, durations}, count, 0.0,
                    [energies](std::size_t k, const Doubles* v, std::size_t used) {
                        StoreLanes(energies + k, Exp(v[0] * kNepersPerDecibel) * v[1], used);
                    });
}

// The same decision as CertainLevelFloat, kLanes at a time: the slack of 2^-48 of the level covers
// this logarithm's four units and the extended one's.
QUORVANT_BATCH_CLONES void BatchCertainLevelFloats(const double* energies, const double* times,
                                                   const double* uncertainties, double offset,
                                                   float* levels, std::uint8_t* certain,
                                                   std::size_t count)
{
    static_assert(kBatchMathUlps + 2.0 <= 16.0, "the slack below is 16 units at the least");
    ForEachLanes<3>({energies, times, uncertainties}, count, 1.0,
                    [&](std::size_t k, const Doubles* v, std::size_t used) {
                        const Doubles mean = v[0] / v[1];
                        const Doubles level = kDecibelsPerNeper * Log(mean);
                        // Beyond a thousandth the spread would not bound 10·log10(1 ± u); it is
                        // then far wider than any float step as it is, and the ends never agree.
                        const Doubles spread = 4.35 * 1.01 * v[2];
                        // 2^-48 of the level, or of 1e-300 near 0 dB: the tiny addition only widens
                        // it.
                        const Doubles magnitude =
                            std::bit_cast<Doubles>(std::bit_cast<Integers>(level) &
                                                   std::numeric_limits<std::int64_t>::max());
                        const Doubles slack = (magnitude + 1e-300) * 0x1p-48;
                        const Floats lowest =
                            __builtin_convertvector((level - spread - slack) + offset, Floats);
                        const Floats highest =
                            __builtin_convertvector((level + spread + slack) + offset, Floats);
                        // A mean outside the domain (its float is as good a test) leaves the level
                        // undecided, as do ends that differ or are not finite: an infinity less
                        // itself is not 0, nor is anything with a NaN. The comparisons are made on
                        // floats, which every lane width compares at once.
                        const Floats meanAsFloat = __builtin_convertvector(mean, Floats);
                        const FloatMask decided = (lowest == highest) & (lowest - lowest == 0.0f) &
                                                  (meanAsFloat > 1e-30f) & (meanAsFloat < 1e30f);
                        const Flags flags = __builtin_convertvector(decided & 1, Flags);
                        std::memcpy(levels + k, &lowest, used * sizeof(float));
                        std::memcpy(certain + k, &flags, used);
                    });
}

}  // namespace quorvant
