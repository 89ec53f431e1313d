/*
 * Writes the Swedish text export of a public-event measurement. ExportText first settles whether
 * the audience moves, then computes the results of the covered span and evaluates them in
 * segments. The Write methods turn these into text in report order: identity, corrections,
 * results, formalities and the level table. The kind of audience is kept in a member that the
 * correction block and the choice of result block both read, so it has to be set before they run.
 * The other values travel as arguments, and one CTextExportWriter carries the padded or
 * tab-separated choice through the whole export.
 */
#include "report/CPrintLogSPINFO2.h"

#include "leq/CLeqData.h"
#include "leq/LogTimeText.h"
#include "report/CExportTable.h"
#include "report/CTextExportWriter.h"
#include "report/EquipmentLines.h"
#include "report/ExportBlocks.h"
#include "report/FixedNumberText.h"
#include "report/ReportPage.h"
#include "report/ReportResults.h"
#include "report/ReportTexts.h"
#include "report/SpInfoEvaluation.h"
#include "report/SpInfoGuideline.h"
#include "report/SwedishTexts.h"

namespace quorvant {

namespace {

// These widths must match the padded header lines of the block tables. "Klockslag" has 9
// characters and 6 blanks after it, which makes 15; "LAeq,15min" has 10 and 2, which makes 12;
// "T,min" gives 5 + 2 = 7 and "LAeq,T" gives 6 + 2 = 8. Changing a header text means changing its
// width too.
constexpr std::size_t kSpanWidth = 15;
constexpr std::size_t kQuarterLeqWidth = 12;
constexpr std::size_t kMinutesWidth = 7;
constexpr std::size_t kHourLeqWidth = 8;

// Block table cells: padded, or followed by a tab; the last cell of a row has neither.
void AppendBlockCell(std::string& row, const std::string& text, std::size_t width, bool tab)
{
    // Taken before the text is appended, so that the padding is measured from the start of this
    // cell and not from the start of the row.
    const std::size_t cellStart = row.size();
    row += text;
    if (tab) {
        row.push_back('\t');
    } else {
        PadTo(row, cellStart, width);
    }
}

std::string DecibelText(double value)
{
    return FormatText("%.1lf dB", value);
}

}  // namespace

bool CPrintLogSPINFO2::ExportText(std::ostream& out, bool zoomOnly, std::uint32_t reportInterval,
                                  bool tabSeparated)
{
    if (m_page.log.RecordCount() == 0) {
        return false;
    }
    // Set anew on each export, because the writer object can be used again after the arrangement
    // type has changed. The evaluation below and WriteCorrections both depend on the new value.
    m_movingAudience =
        IsMovingAudience(ReportSource(m_page).guidelineParams.spInfo.arrangementType);
    const ReportResults results = ComputeReportResults(m_page, zoomOnly);
    SpInfoEvaluation evaluation;
    // Like the check for an empty log, this comes before the writer is created, so an export that
    // returns false has not put a single line into the stream.
    if (!EvaluateSpInfo(m_page.log, results, m_movingAudience, evaluation)) {
        return false;
    }
    CTextExportWriter writer(out, tabSeparated);
    WriteTitleBlock(writer, m_page, "Filnamn:");
    WriteIdentity(writer, results);
    WriteCorrections(writer);
    if (m_movingAudience) {
        WriteMovingResults(writer, evaluation);
    } else {
        WriteSeatedResults(writer, results, evaluation);
    }
    WriteFormalities(writer);
    WriteTable(writer, results, reportInterval);
    writer.Line(";SLUT");
    return true;
}

void CPrintLogSPINFO2::WriteIdentity(CTextExportWriter& writer, const ReportResults& results) const
{
    const LogInfoRecord& info = ReportSource(m_page);
    const LogHeader& header = m_page.log.Header();
    // The measurement is dated from the start of what the export covers.
    const std::int64_t roundedStart = ReportedStartTime(m_page, results);
    writer.LabelLine("Arrangemang:", StoredText(info.event));
    writer.LabelLine("Plats/Ort:", StoredText(info.place));
    // Date and clock time are both taken from the one rounded start, so the two lines cannot name
    // different moments.
    writer.LabelLine("Mätdatum:", SwedishDate(roundedStart));
    writer.LabelLine("Mätstart:", FormatLogTime(roundedStart, false, false, 0));
    writer.LabelLine("Mättid:", FormatLogDuration(results.duration));
    // Printed in Celsius without asking the page's fahrenheit option, and rounded to whole
    // degrees: 21.4 becomes "21 °C".
    writer.LabelLine("Starttemperatur:", FormatText("%.0lf °C", info.startTemperature));
    writer.EmptyLine();
    writer.LabelLine("Valt Filter:", FormatText("%s-vägning", WeightingLetters(header.weighting)));
    writer.LabelLine("Tidsvägning:", TimeWeightingName(header));
    WriteEquipmentLines(writer, header, info, kSwedishEquipmentWords);
    writer.EmptyLine();
}

void CPrintLogSPINFO2::WriteCorrections(CTextExportWriter& writer) const
{
    const LogInfoRecord& info = ReportSource(m_page);
    const SpInfoParams& params = info.guidelineParams.spInfo;
    const LogHeader& header = m_page.log.Header();
    // K5 is derived here from the reference and the measured level for both kinds of audience;
    // only its label differs between the branches below. K3 is printed for a moving audience
    // alone.
    const double k5 = SpInfoK5(params.referenceLevel, params.measuredLevel);
    writer.Line("Korrektioner:");
    writer.LabelLine("Mikrofon K1:", DecibelText(params.k1));
    if (m_movingAudience) {
        writer.LabelLine(
            "Vistelse K3:",
            DecibelText(SpInfoK3(params.arrangementType, params.k3Position1, params.k3Position2)));
        writer.LabelLine("Position K5:", DecibelText(k5));
        if (SpInfoK5Warning(params.arrangementType, params.referenceLevel, params.measuredLevel)) {
            writer.Line("VARNING! K5 är större än 5dB.");
        }
    } else {
        writer.LabelLine("Avstånd K5:", DecibelText(k5));
    }
    // The two totals are the corrections stored in the log header. They are not added up here from
    // K1, K3 and K5, so a change to one of those parameters does not by itself change these lines.
    writer.LabelLine("Tot. LAeq korrektion:", DecibelText(header.leqCorrection));
    writer.LabelLine("Tot. LAFmax korrektion:", DecibelText(header.levelCorrection));
    writer.LabelLine("Leq varningsnivå:", FormatText("%.0lf dB", info.leqWarningLevel));
    writer.LabelLine("LAF varningsnivå:", FormatText("%.0lf dB", info.lmaxWarningLevel));
    writer.StarLine();
}

void CPrintLogSPINFO2::WriteMovingResults(CTextExportWriter& writer,
                                          const SpInfoEvaluation& evaluation) const
{
    const double uncertainty = m_page.log.Header().uncertainty;
    const std::size_t loudest = LoudestSegment(evaluation);
    // An index that is not below the number of segments means that there is no loudest one. It has
    // to be tested before the access; in that case the three labels are still written, each with
    // the text for too little data.
    if (loudest < evaluation.segments.size()) {
        const SpInfoSegment& segment = evaluation.segments[loudest];
        writer.LabelLine("Klockslag:", ClockSpan(segment.start, segment.end));
        writer.LabelLine("LAeq,15min:", FormatText(kSpInfoResultFormat, segment.laeq, uncertainty));
        // Both levels come from the same segment, so this is the maximum within the loudest block
        // and not the highest LAFmax of the whole export.
        writer.LabelLine("LAFmax:", FormatText(kSpInfoResultFormat, segment.lafMax, uncertainty));
    } else {
        writer.LabelLine("Klockslag:", kSpInfoTooLittleData);
        writer.LabelLine("LAeq,15min:", kSpInfoTooLittleData);
        writer.LabelLine("LAFmax:", kSpInfoTooLittleData);
    }
    const bool tab = writer.TabSeparated();
    writer.EmptyLine();
    writer.Line(tab ? "Klockslag\tLAeq,15min\tLAFmax" : "Klockslag      LAeq,15min  LAFmax");
    writer.EmptyLine();
    // The rows show whole decibels without the uncertainty, so 97.6 appears as "98". With no
    // segments the header stands alone.
    for (const SpInfoSegment& segment : evaluation.segments) {
        std::string row;
        AppendBlockCell(row, ClockSpan(segment.start, segment.end), kSpanWidth, tab);
        AppendBlockCell(row, FormatText("%.0lf", segment.laeq), kQuarterLeqWidth, tab);
        // Appended directly and not as a block cell, so that the row ends without trailing blanks
        // or a tab.
        row += FormatText("%.0lf", segment.lafMax);
        writer.Line(row);
    }
}

void CPrintLogSPINFO2::WriteSeatedResults(CTextExportWriter& writer, const ReportResults& results,
                                          const SpInfoEvaluation& evaluation) const
{
    const double uncertainty = m_page.log.Header().uncertainty;
    // For a seated audience the main results are those of the whole covered span, taken from the
    // report results; the segments supply just the rows of the table below.
    writer.LabelLine("LAeq,ARR:", FormatText(kSpInfoResultFormat, results.finalLeq, uncertainty));
    writer.LabelLine("LAFmax:", FormatText(kSpInfoResultFormat, results.highestLmax, uncertainty));
    const bool tab = writer.TabSeparated();
    writer.EmptyLine();
    writer.Line(tab ? "Klockslag\tT,min\tLAeq,T\tLAFmax" : "Klockslag      T,min  LAeq,T  LAFmax");
    writer.EmptyLine();
    for (const SpInfoSegment& segment : evaluation.segments) {
        std::string row;
        AppendBlockCell(row, ClockSpan(segment.start, segment.end), kSpanWidth, tab);
        // Each segment carries its own length in minutes, and the row states it because the LAeq,T
        // beside it applies to that length.
        AppendBlockCell(row, FormatText("%u", segment.minutes), kMinutesWidth, tab);
        AppendBlockCell(row, FormatText("%.0lf", segment.laeq), kHourLeqWidth, tab);
        row += FormatText("%.0lf", segment.lafMax);
        writer.Line(row);
    }
}

void CPrintLogSPINFO2::WriteFormalities(CTextExportWriter& writer) const
{
    const LogInfoRecord& info = ReportSource(m_page);
    writer.StarLine();
    writer.EmptyLines(2);
    writer.Line("Formalia:");
    writer.LabelLine("Mätmetod:", "SP-INFO 2004:45, Reviderad 2007");
    writer.LabelLine("Mätande organisation:", StoredText(info.company));
    writer.LabelLine("Mättekniker:", StoredText(info.engineer));
    writer.LabelLine("Adress:", StoredText(info.address[0]));
    // The first address line is written even when empty, so that its label appears. The other
    // three are written only when they hold text, and a blank one in between is left out. The
    // label of one blank is padded to 25 characters like the others, which places the text right
    // under the first address line; in tab mode a tab follows it instead.
    for (int line = 1; line < 4; ++line) {
        const std::string address = StoredText(info.address[line]);
        if (!address.empty()) {
            writer.LabelLine(" ", address);
        }
    }
    writer.EmptyLines(2);
    writer.Line("Plats/Ort & Datum: ..................................................");
    writer.EmptyLines(2);
    writer.Line("Signatur:          ..................................................");
    writer.EmptyLine();
    WriteCommentBlock(writer, m_page, "Kommentar:");
    writer.EmptyLines(2);
    writer.Line("SPL: Medelljudtrycket under ett intervall");
    writer.Line("Min: Minimumljudtrycket under ett intervall");
    writer.Line("Max: Maximumljudtrycket under ett intervall");
    writer.EmptyLines(2);
}

void CPrintLogSPINFO2::WriteTable(CTextExportWriter& writer, const ReportResults& results,
                                  std::uint32_t reportInterval) const
{
    // Read back from the writer, so the table uses the same separators as the label lines above
    // it.
    const bool tab = writer.TabSeparated();
    const std::int32_t weighting = m_page.log.Header().weighting;
    ExportTableLayout layout;
    layout.header =
        FormatText(tab ? "Tidpunkt\tOVLD\tLeq[L%seq]\tSPL[dB]\tMin[dB]\tMax[dB]\tLCpeak[dB]"
                       : "Tidpunkt   OVLD   Leq[L%seq]  SPL[dB]  Min[dB]  Max[dB]  LCpeak[dB]",
                   WeightingLetters(weighting));
    layout.weatherHeader =
        WeatherHeader(m_page, tab, " Temp[°%c] tVindrikt[°] Vindhast[m/s] Rel.Fuktighet[%%]",
                      "\tTemp[°%c]\tVindrikt[°]\tVindhast[m/s]\tRel.Fuktighet[%%]");
    // The column title contains the weighting letters and can vary in length, so the width is
    // taken from the same weighting as the title.
    layout.leqWidth = LeqColumnWidth(weighting);
    CExportTable table(m_page, layout, tab);
    table.Write(writer, results, reportInterval);
}

}  // namespace quorvant
