#pragma once

#include <string>

#include "leq/LogCoverage.h"

namespace quorvant {

class CLeqData;

// Local date and time of a moment of the log ("2026-03-02 01:02:03"), to compare with a diary or
// a neighbour's account.
std::string CoverageClockText(const CLeqData& log, double seconds);

// "Coverage: measured 23h59m50s of 1d00h00m00s (99.99 %), overload 12s, 2 gaps"
std::string CoverageLine(const LogCoverage& coverage);

// "Gap 2026-03-02 01:02:03 to 2026-03-02 01:05:00 (02m57s)"
std::string CoverageGapLine(const CLeqData& log, const CoverageGap& gap);

}  // namespace quorvant
