/*
 * Decides which reading rates a log interval allows, which of them is preselected, and which rate
 * is kept when the interval changes; intervals are in seconds, rates in milliseconds.
 */
#include "app/dialogs/ReadingRates.h"

#include <cmath>

namespace quorvant {

std::vector<ReadingRateEntry> OfferedReadingRates(double logIntervalSeconds)
{
    // Half the interval in whole milliseconds, rounded to nearest: 1 s gives 500, so 250 ms and
    // 500 ms are offered besides 125 ms.
    const long half = static_cast<long>(std::floor(logIntervalSeconds * 500.0 + 0.5));
    struct Step {
        const char* text;
        unsigned ms;
    };
    static const Step kSteps[] = {
        {" 250ms", 250}, {" 500ms", 500}, {" 1s", 1000}, {" 2s", 2000}, {" 5s", 5000}};
    std::vector<ReadingRateEntry> rates{{QStringLiteral(" 125ms"), 125}};
    for (const Step& step : kSteps) {
        if (half > static_cast<long>(step.ms) - 1) {
            rates.push_back({QString::fromLatin1(step.text), step.ms});
        }
    }
    return rates;
}

int ChosenRateIndex(const std::vector<ReadingRateEntry>& rates, unsigned storedMs)
{
    for (std::size_t i = 0; i < rates.size(); ++i) {
        if (rates[i].milliseconds == storedMs) {
            return static_cast<int>(i);
        }
    }
    // Also 0 for an empty list, where it is no valid index.
    return rates.size() > 1 ? 1 : 0;
}

unsigned ReadingRateForInterval(unsigned rateMs, double logIntervalSeconds)
{
    return rateMs / 1000.0 > logIntervalSeconds / 2.0 ? 500u : rateMs;
}

}  // namespace quorvant
