/*
 * Writes the English text export in one fixed order: title, log identity, equipment, results,
 * statement, explanation lines, table and end mark. The guidelines that share it differ only in
 * the variant passed in, which supplies the guideline name, the explanation lines, the table
 * layout and an optional step after the results. The helpers keep no state; they write one after
 * another to the same CTextExportWriter, so the order of the calls is the order of the text. The
 * results must have been computed beforehand for the same page.
 */
#include "report/EnglishTextExport.h"

#include "leq/CLeqData.h"
#include "leq/LogTimeText.h"
#include "report/CTextExportWriter.h"
#include "report/EquipmentLines.h"
#include "report/ExportBlocks.h"
#include "report/ReportPage.h"
#include "report/ReportResults.h"
#include "report/ReportTexts.h"

namespace quorvant {

namespace {

constexpr const char* kPlaceAndDateLine =
    "Place & Date: .......................................................";
constexpr const char* kSignatureLine =
    "Signature:    .......................................................";

std::string StartTemperatureText(const ReportPage& page, const LogInfoRecord& info)
{
    if (page.options.fahrenheit) {
        // The stored temperature is in Celsius. 20 gives 20 * 1.8 + 32 = 68, printed as "68 °F".
        return FormatText("%.0lf °F", info.startTemperature * 1.8 + 32.0);
    }
    return FormatText("%.0lf °C", info.startTemperature);
}

void WriteLogIdentity(CTextExportWriter& writer, const ReportPage& page,
                      const ReportResults& results)
{
    const LogInfoRecord& info = ReportSource(page);
    const CLeqData& log = page.log;
    writer.LabelLine("Event:", StoredText(info.event));
    writer.LabelLine("Place:", StoredText(info.place));
    std::string started;
    // The time is that of the record at results.first, where the results begin, and not simply
    // that of the log's first record.
    log.FormatTime(started, log.RecordTime(results.first), true, false, kDateStyleEnglish);
    writer.LabelLine("Log Started:", started);
    writer.LabelLine("Log Duration:", FormatLogDuration(results.duration));
    writer.LabelLine("Start Temperature:", StartTemperatureText(page, info));
    writer.EmptyLine();
}

void WriteEquipment(CTextExportWriter& writer, const ReportPage& page)
{
    const LogHeader& header = page.log.Header();
    const char* weighting = WeightingLetters(header.weighting);
    writer.LabelLine("Selected Filter:", FormatText("%s-Weighting", weighting));
    writer.LabelLine("Time Weighting:", TimeWeightingName(header));
    writer.LabelLine("Leq Correction:", FormatText("%.1lf dB", header.leqCorrection));
    // The label is put together from the header: weighting "A" and time weighting letter F give
    // "LAF/LCpeak Correction:".
    writer.LabelLine(FormatText("L%s%c/LCpeak Correction:", weighting, TimeWeightingLetter(header)),
                     FormatText("%.1lf dB", header.levelCorrection));
    WriteEquipmentLines(writer, header, ReportSource(page), kEnglishEquipmentWords);
    writer.EmptyLine();
    writer.StarLine();
}

void WriteResults(CTextExportWriter& writer, const ReportPage& page, const ReportResults& results,
                  const EnglishExportVariant& variant)
{
    const LogHeader& header = page.log.Header();
    const char* weighting = WeightingLetters(header.weighting);
    // Shared by the three result lines. A level of 93.6 with an uncertainty of 1.5 reads "94 dB
    // ±1.5 dB MU": the level is rounded to whole decibels, the uncertainty keeps one decimal.
    const char* format = "%.0lf dB ±%.1lf dB MU";
    writer.LabelLine(FormatText("Final L%seq:", weighting),
                     FormatText(format, results.finalLeq, header.uncertainty));
    writer.LabelLine(FormatText("Max L%s%cmax:", weighting, TimeWeightingLetter(header)),
                     FormatText(format, results.highestLmax, header.uncertainty));
    writer.LabelLine("Max LCpeak:", FormatText(format, results.highestPeak, header.uncertainty));
    // Calling an empty std::function throws, so a variant that adds nothing has to be skipped
    // here. Lines that are added stay above the star line that closes the results.
    if (variant.afterResults) {
        variant.afterResults(writer);
    }
    writer.StarLine();
    writer.EmptyLine();
}

void WriteStatement(CTextExportWriter& writer, const ReportPage& page,
                    const EnglishExportVariant& variant)
{
    const LogInfoRecord& info = ReportSource(page);
    writer.LabelLine("National Standard/Guideline:", variant.guidelineName);
    writer.LabelLine("Responsible Company:", StoredText(info.company));
    writer.LabelLine("Measurement Engineer:", StoredText(info.engineer));
    writer.EmptyLines(2);
    writer.Line(kPlaceAndDateLine);
    writer.EmptyLines(2);
    writer.Line(kSignatureLine);
    writer.EmptyLine();
    WriteCommentBlock(writer, page, "Comment:");
}

}  // namespace

void WriteEnglishExport(std::ostream& out, ReportPage& page, const ExportRequest& request,
                        const ReportResults& results, const EnglishExportVariant& variant)
{
    CTextExportWriter writer(out, request.tabSeparated);
    WriteTitleBlock(writer, page, "Filename:");
    WriteLogIdentity(writer, page, results);
    WriteEquipment(writer, page);
    WriteResults(writer, page, results, variant);
    WriteStatement(writer, page, variant);
    // Line takes a string_view, which cannot be built from a null pointer, so a variant has to
    // fill all three entries.
    for (const char* line : variant.explanationLines) {
        writer.Line(line);
    }
    writer.EmptyLines(2);
    // The table receives the same separator choice as the writer; otherwise its rows would not
    // match the label lines above.
    CExportTable table(page, variant.table, request.tabSeparated);
    table.Write(writer, results, request.reportInterval);
    writer.Line(";END");
}

std::string EnglishWeatherHeader(const ReportPage& page, bool tabSeparated)
{
    // Both forms name the same columns in the same order, one separated by blanks and the other by
    // tabs. A column added to one has to be added to the other.
    return WeatherHeader(page, tabSeparated,
                         " Temp[°%c] Wind Dir[°] Wind Speed[m/s] Rel.Humidity[%%]",
                         "\tTemp[°%c]\tWind Dir[°]\tWind Speed[m/s]\tRel.Humidity[%%]");
}

}  // namespace quorvant
