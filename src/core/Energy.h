#pragma once

#include <optional>

namespace quorvant {

// Levels beyond these bounds are reported as the bounds themselves; the energy sum of
// a level log never leaves the range of a float this way.
inline constexpr double kEnergyLevelCeiling = 380.0;
inline constexpr double kEnergyLevelFloor = -380.0;

// Folds one interval into a running energy average.
// `runningLevel` is the average level over `accumulatedTime` seconds *before* the new interval was
// added, and `accumulatedTime` already includes the new interval of `intervalLength` seconds at
// `intervalLevel`. Returns the new average level in dB. Computed in extended precision; a mean
// energy above 1e38 gives the ceiling, one below 1e-38 (or not positive, or undefined) the floor.
double EnergyStep(double runningLevel, double accumulatedTime, double intervalLevel,
                  double intervalLength);

// The level in dB of a mean energy (10^(L/10) units), with the same bounds as EnergyStep.
double EnergyToLevel(long double meanEnergy);

// 10^(level/10) in extended precision.
long double LevelToEnergy(double level);

// The sound energy (10^(L/10) times seconds) still allowed before the energy mean over `horizon`
// seconds reaches `limit`, when `spent` of it has been used: a budget, negative once overdrawn.
long double EnergyLeft(double limit, double horizon, long double spent);

// How many seconds more at a constant `level` bring the energy mean of `elapsed` seconds that
// used `spent` up to `limit`: 0 when it is there already, none when that level never gets it
// there.
std::optional<double> SecondsUntilMeanReaches(double limit, double elapsed, long double spent,
                                              double level);

}  // namespace quorvant
