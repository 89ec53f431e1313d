/*
 * Appends the coverage summary and then the gaps, in their stored order, to a stream through a
 * text writer of its own.
 */
#include "report/CoverageExport.h"

#include "leq/CoverageText.h"
#include "report/CTextExportWriter.h"

namespace quorvant {

bool WriteCoverageBlock(std::ostream& out, const CLeqData& log, const LogCoverage& coverage,
                        bool tabSeparated)
{
    CTextExportWriter writer(out, tabSeparated);
    writer.Line(";COVERAGE");
    writer.Line(CoverageLine(coverage));
    for (const CoverageGap& gap : coverage.gaps) {
        writer.Line(CoverageGapLine(log, gap));
    }
    // A failed stream stays failed, so one test covers the lines above.
    return static_cast<bool>(out);
}

}  // namespace quorvant
