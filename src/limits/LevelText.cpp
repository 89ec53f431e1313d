/*
 * Turns levels into text for messages: computed values with a set number of decimals, limits
 * through %g, which drops trailing zeros (99.0 becomes "99").
 */
#include "limits/LevelText.h"

#include <cstdio>

#include "limits/RuleOutcome.h"

namespace quorvant {

std::string ValueText(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, RoundedToHundredths(value));
    return text;
}

std::string LimitText(double level)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", level);
    return text;
}

}  // namespace quorvant
