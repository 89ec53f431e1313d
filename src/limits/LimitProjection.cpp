/*
 * Works out where a limit counts as broken and words the advance notice.
 */
#include "limits/LimitProjection.h"

#include <cmath>

#include "leq/CRemainingLEQ.h"
#include "limits/LevelText.h"

namespace quorvant {

// For 99 this gives 99.005; the 1e-9 keeps a product that lands just under a whole hundredth from
// dropping one.
double LowestExceeding(double level)
{
    // Above 99 is what rounds to 99.01 or more.
    return (std::floor(level * 100.0 + 1e-9) + 0.5) / 100.0;
}

std::string ProjectionText(const std::string& rule, const LimitProjection& projection)
{
    // Rounds up, so 333.2 s is announced as 334.
    const auto seconds = static_cast<std::uint64_t>(std::ceil(projection.seconds));
    return rule + " reaches its limit of " + LimitText(projection.limit) + " dB in " +
           CRemainingLEQ::FormatSpan(seconds) + " at the current " +
           ValueText(projection.level, 1) + " dB";
}

}  // namespace quorvant
