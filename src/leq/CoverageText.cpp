/*
 * Turns coverage figures into one-line texts. The line builders join pieces from two helpers:
 * Duration for lengths, and CoverageClockText for moments counted in seconds from the log's start
 * time.
 */
#include "leq/CoverageText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "leq/CLeqData.h"
#include "leq/LogTimeText.h"

namespace quorvant {

namespace {

std::string Duration(double seconds)
{
    // Negative lengths become 0 before the unsigned cast, and halves round away from zero: 59.5
    // gives 60.
    return FormatLogDuration(static_cast<std::uint32_t>(std::lround(std::max(seconds, 0.0))));
}

}  // namespace

std::string CoverageClockText(const CLeqData& log, double seconds)
{
    // The cast drops the fraction: 61.9 seconds into the log shows as 61 after the start.
    const std::time_t moment =
        static_cast<std::time_t>(log.Header().startTime) + static_cast<std::time_t>(seconds);
    std::tm local{};
    // Stays "?" when the moment cannot be converted to local time.
    char text[32] = "?";
    if (localtime_r(&moment, &local) != nullptr) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    }
    return text;
}

std::string CoverageLine(const LogCoverage& coverage)
{
    char percent[32];
    // Rounded to two decimals, so 99.996 prints as 100.00 even when gaps are listed.
    std::snprintf(percent, sizeof percent, "%.2f", coverage.MeasuredPercent());
    const std::size_t gaps = coverage.gaps.size();
    return "Coverage: measured " + Duration(coverage.measured) + " of " +
           Duration(coverage.Span()) + " (" + percent + " %), overload " +
           Duration(coverage.overload) + ", " + std::to_string(gaps) +
           (gaps == 1 ? " gap" : " gaps");
}

std::string CoverageGapLine(const CLeqData& log, const CoverageGap& gap)
{
    return "Gap " + CoverageClockText(log, gap.from) + " to " + CoverageClockText(log, gap.to) +
           " (" + Duration(gap.Length()) + ")";
}

}  // namespace quorvant
