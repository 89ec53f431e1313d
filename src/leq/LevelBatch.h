#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvant {

// Energies and certain levels of many records at a time.
//
// Loading a British log forms an energy for every record and two levels (period and rolling) for
// every record; one at a time through the library's exponential and logarithm, those calls cost
// more than reading the file. These run several lanes at once, with a proven error bound in place
// of the library's correct rounding, and the bound is what the certification of a level allows for.

// Largest error of BatchExp and BatchLog, in units in the last place of their results.
inline constexpr double kBatchMathUlps = 4.0;

// out[k] = e^x[k] for |x[k]| <= 700, within kBatchMathUlps.
void BatchExp(const double* x, double* out, std::size_t count);
// out[k] = ln x[k] for positive normal x[k], within kBatchMathUlps.
void BatchLog(const double* x, double* out, std::size_t count);

// energies[k] = exp(levels[k] · ln 10 / 10) · durations[k] for levels within ±400 dB, each within
// kBatchMathUlps of that expression evaluated with a correctly rounded exponential.
void BatchEnergies(const double* levels, const double* durations, double* energies,
                   std::size_t count);

// For each k, the decision CertainLevelFloat(energies[k] / times[k], uncertainties[k], offset)
// makes: levels[k] is the float that EnergyToLevel(exact mean) + offset rounds to, and certain[k]
// is 1, when every mean within the relative uncertainty (which includes the division's own
// rounding) gives that float; certain[k] is 0 otherwise. Unlike CertainLevelFloat it also decides
// for uncertainties up to a thousandth, where the bound it uses still holds; an infinite or NaN
// uncertainty leaves the level undecided.
void BatchCertainLevelFloats(const double* energies, const double* times,
                             const double* uncertainties, double offset, float* levels,
                             std::uint8_t* certain, std::size_t count);

}  // namespace quorvant
