/*
 * Builds the name, legend lines and table layout that the British text exports share, for
 * fixed-width or tab-separated output. The table's header and weather header stay separate
 * strings, so a caller can still add columns between them.
 */
#include "report/BritishExport.h"

#include "report/BritishGuideline.h"
#include "report/ReportTexts.h"

namespace quorvant {

namespace {

// The period Leq column is as wide as its heading needs.
constexpr std::size_t kPeriodWidthBeyondText = 10;
constexpr std::size_t kSessionLeqWidth = 14;

}  // namespace

EnglishExportVariant BritishVariant(const ReportPage& page, std::int32_t periodLength,
                                    bool tabSeparated)
{
    const std::string periodText = BritishPeriodText(periodLength);
    EnglishExportVariant variant{
        "British",
        {"LAF: Mean LAF value during one interval", "Min: Minimum LAF value during one interval",
         "Max: Maximum LAF value during one interval"},
        {},
        {}};
    ExportTableLayout& table = variant.table;
    table.header =
        tabSeparated ? FormatText(
                           "Time\tOVLD\tSession LAeq\tPeriod LAeq %s\tLAF[dBA]\tMin[dBA]\tMax[dBA]"
                           "\tLCpeak[dBC]",
                           periodText.c_str())
                     : std::string(
                           "Time       OVLD   Session LAeq  Period LAeq  LAF[dBA] Min[dBA] "
                           "Max[dBA] LCpeak[dBC]");
    table.weatherHeader = EnglishWeatherHeader(page, tabSeparated);
    table.leqWidth = kSessionLeqWidth;
    // A period text of "15m" gives 3 + 10 = 13 characters.
    table.periodWidth = periodText.size() + kPeriodWidthBeyondText;
    table.periodMarkers = true;
    // A zero or negative length becomes 0, which turns off the one-row-per-period rule in
    // CExportTable::EndsRow.
    table.periodLength = periodLength > 0 ? static_cast<std::uint32_t>(periodLength) : 0;
    return variant;
}

}  // namespace quorvant
