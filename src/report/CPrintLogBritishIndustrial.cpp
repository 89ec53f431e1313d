/*
 * Exports the log as British Industrial text by extending the layout from BritishVariant. For an
 * octave log, the bands flagged in the parameters become extra table columns and, when octave
 * logging is also set, Leq lines after the results. ExportText completes the variant, callback
 * included, before WriteEnglishExport uses it.
 */
#include "report/CPrintLogBritishIndustrial.h"

#include <vector>

#include "leq/CLeqData.h"
#include "report/BritishExport.h"
#include "report/BritishGuideline.h"
#include "report/CTextExportWriter.h"
#include "report/ReportPage.h"
#include "report/ReportResults.h"
#include "report/ReportTexts.h"

namespace quorvant {

namespace {

std::vector<int> ChosenBands(const BritishIndustrialParams& params)
{
    // Bands are collected in ascending order, which fixes the order of the result lines and of the
    // table columns.
    std::vector<int> bands;
    for (int band = 0; band < kBandCount; ++band) {
        if (params.bandFlags[band] != 0) {
            bands.push_back(band);
        }
    }
    return bands;
}

// The band results cover what the graph shows, zoomed or not, whatever range the table has.
void WriteBandLines(CTextExportWriter& writer, const ReportPage& page,
                    const std::vector<int>& bands)
{
    const CLeqData& log = page.log;
    const ZoomState& view = page.zoom;
    const auto from = static_cast<std::uint32_t>(view.firstVisibleTime);
    const auto to = static_cast<std::uint32_t>(view.lastVisibleTime);
    writer.EmptyLine();
    for (const int band : bands) {
        double leq = 0.0;
        log.BandSpanLeq(band, leq, from, to, log.Header().leqCorrection);
        writer.LabelLine("Leq:", FormatText("%.0lf dB@%s", leq, OctaveBandLabel(band).c_str()));
    }
}

// CExportTable::FormatRow writes the session values of all bands first and then the period values,
// so the headings need two loops. Joining them into one would put headings over the wrong numbers.
// They go into `header`, which the table writes before the weather header.
void AddBandColumns(ExportTableLayout& table, const std::vector<int>& bands, bool tabSeparated)
{
    const char* sessionFormat = tabSeparated ? "\tSession Leq@%s" : " Session Leq@%s";
    const char* periodFormat = tabSeparated ? "\tPeriod Leq@%s" : " Period Leq@%s";
    for (const int band : bands) {
        table.header += FormatText(sessionFormat, OctaveBandLabel(band).c_str());
    }
    for (const int band : bands) {
        table.header += FormatText(periodFormat, OctaveBandLabel(band).c_str());
    }
    table.bands = bands;
}

}  // namespace

bool CPrintLogBritishIndustrial::ExportText(std::ostream& out, bool zoomOnly,
                                            std::uint32_t reportInterval, bool tabSeparated)
{
    if (m_page.log.RecordCount() == 0) {
        return false;
    }
    const BritishIndustrialParams& params = ReportSource(m_page).guidelineParams.britishIndustrial;
    EnglishExportVariant variant = BritishVariant(m_page, params.periodLength, tabSeparated);
    variant.guidelineName = "British Industrial";
    const std::vector<int> bands = ChosenBands(params);
    const bool octaveLog = m_page.log.IsOctave();
    // The result lines need both an octave log and the parameter, while the band columns below
    // depend on the octave log alone.
    const bool bandResults = octaveLog && params.octaveLogging != 0;
    // The callback holds its own copies of the bands and the flag, but uses m_page through `this`.
    // One empty line is written even without band results.
    variant.afterResults = [this, bands, bandResults](CTextExportWriter& writer) {
        writer.EmptyLine();
        if (bandResults) {
            WriteBandLines(writer, m_page, bands);
        }
    };
    // Rows of a plain log have no band cells, so band headings there would stand over nothing.
    if (octaveLog) {
        AddBandColumns(variant.table, bands, tabSeparated);
    }
    const ReportResults results = ComputeReportResults(m_page, zoomOnly);
    WriteEnglishExport(out, m_page, {zoomOnly, reportInterval, tabSeparated}, results, variant);
    return true;
}

}  // namespace quorvant
