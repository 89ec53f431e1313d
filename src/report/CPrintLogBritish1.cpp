/*
 * Exports the log as British text: it takes the period length from the guideline parameters,
 * computes the results, and hands both to the shared English export through BritishVariant.
 */
#include "report/CPrintLogBritish1.h"

#include "leq/CLeqData.h"
#include "report/BritishExport.h"
#include "report/ReportPage.h"
#include "report/ReportResults.h"

namespace quorvant {

bool CPrintLogBritish1::ExportText(std::ostream& out, bool zoomOnly, std::uint32_t reportInterval,
                                   bool tabSeparated)
{
    // A log without records gives false, and nothing is written to the stream.
    if (m_page.log.RecordCount() == 0) {
        return false;
    }
    const std::int32_t periodLength = ReportSource(m_page).guidelineParams.british.periodLength;
    const ReportResults results = ComputeReportResults(m_page, zoomOnly);
    WriteEnglishExport(out, m_page, {zoomOnly, reportInterval, tabSeparated}, results,
                       BritishVariant(m_page, periodLength, tabSeparated));
    return true;
}

}  // namespace quorvant
