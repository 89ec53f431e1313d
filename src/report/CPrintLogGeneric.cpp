/*
 * Produces the English text export for a log without a guideline of its own. It computes the
 * results once, puts the wording and column layout that differ into a variant, and leaves the
 * writing to the shared English export. An empty log is refused before anything reaches the
 * stream.
 */
#include "report/CPrintLogGeneric.h"

#include "leq/CLeqData.h"
#include "report/EnglishTextExport.h"
#include "report/ReportPage.h"
#include "report/ReportResults.h"
#include "report/ReportTexts.h"

namespace quorvant {

namespace {

EnglishExportVariant GenericVariant(const ReportPage& page, bool tabSeparated)
{
    const std::int32_t weighting = page.log.Header().weighting;
    const char* letters = WeightingLetters(weighting);
    // The table is filled below; the empty afterResults makes the shared export skip its extra
    // lines after the results.
    EnglishExportVariant variant{
        "<Unspecified>",
        {"SPL: Mean SPL value during one interval", "Min: Minimum SPL value during one interval",
         "Max: Maximum SPL value during one interval"},
        {},
        {}};
    ExportTableLayout& table = variant.table;
    // The weighting letters complete the column title: "A" turns L%seq into LAeq.
    table.header = FormatText(
        tabSeparated ? "Time\tOVLD\tLeq[L%seq]\tSPL[dB]\tMin[dB]\tMax[dB]\tLCpeak[dB]"
                     : "Time       OVLD   Leq[L%seq]  SPL[dB]  Min[dB]  Max[dB]  LCpeak[dB]",
        letters);
    table.weatherHeader = EnglishWeatherHeader(page, tabSeparated);
    table.leqWidth = LeqColumnWidth(weighting);
    return variant;
}

}  // namespace

bool CPrintLogGeneric::ExportText(std::ostream& out, bool zoomOnly, std::uint32_t reportInterval,
                                  bool tabSeparated)
{
    if (m_page.log.RecordCount() == 0) {
        return false;
    }
    const ReportResults results = ComputeReportResults(m_page, zoomOnly);
    WriteEnglishExport(out, m_page, {zoomOnly, reportInterval, tabSeparated}, results,
                       GenericVariant(m_page, tabSeparated));
    return true;
}

}  // namespace quorvant
