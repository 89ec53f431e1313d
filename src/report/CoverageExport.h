#pragma once

#include <ostream>

#include "leq/LogCoverage.h"

namespace quorvant {

class CLeqData;

// The coverage of an exported span after the guideline's text (its ";END"), when asked for: a
// ";COVERAGE" line, the coverage line and one line a gap, in the export's code page and line
// ends. False when the stream failed.
bool WriteCoverageBlock(std::ostream& out, const CLeqData& log, const LogCoverage& coverage,
                        bool tabSeparated);

}  // namespace quorvant
