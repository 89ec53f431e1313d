/*
 * Reports how much of a log, or of a chosen part of it, holds measurements, and where the gaps
 * are. RunCoverage loads the log, settles the range and computes one LogCoverage, which is then
 * printed as text or as a JSON object. The text form also needs the log itself, to turn gap times
 * into clock text.
 */
#include <cstdio>

#include "cli/CliCommands.h"
#include "cli/CliLog.h"
#include "core/JsonObject.h"
#include "leq/CoverageText.h"
#include "leq/LogCoverage.h"

namespace quorvant::cli {

namespace {

std::string Fixed(double value, int decimals)
{
    // The result is rounded to the given decimals, so 12.34 with one decimal gives 12.3. snprintf
    // cuts text that would not fit the buffer.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string GapsJson(const LogCoverage& coverage)
{
    std::string json = "[";
    for (std::size_t i = 0; i < coverage.gaps.size(); ++i) {
        const CoverageGap& gap = coverage.gaps[i];
        JsonObject item;
        item.AddDouble("from", gap.from).AddDouble("to", gap.to).AddDouble("length", gap.Length());
        // The comma goes before each item but the first, so a log without gaps gives [].
        json += (i == 0 ? "" : ",") + item.Text();
    }
    return json + "]";
}

std::string CoverageJson(const LogCoverage& coverage)
{
    JsonObject json;
    json.AddDouble("from", coverage.from).AddDouble("to", coverage.to);
    json.AddDouble("span", coverage.Span()).AddDouble("interval", coverage.interval);
    json.AddDouble("measured", coverage.measured).AddDouble("overload", coverage.overload);
    json.AddDouble("measured_percent", coverage.MeasuredPercent());
    // The gaps are already finished JSON, so they go in raw instead of as a string value.
    json.AddRaw("gaps", GapsJson(coverage));
    return json.Text();
}

void PrintCoverage(const CLeqData& log, const LogCoverage& coverage, std::ostream& out)
{
    out << "Span:     " << Fixed(coverage.from, 0) << " s to " << Fixed(coverage.to, 0) << " s ("
        << Fixed(coverage.Span(), 0) << " s)\n"
        << "Measured: " << Fixed(coverage.measured, 1) << " s ("
        << Fixed(coverage.MeasuredPercent(), 2) << " %)\n"
        << "Overload: " << Fixed(coverage.overload, 1) << " s\n"
        << "Gaps:     " << coverage.gaps.size() << " longer than " << Fixed(coverage.interval, 0)
        << " s\n";
    for (const CoverageGap& gap : coverage.gaps) {
        out << "  " << CoverageClockText(log, gap.from) << " to " << CoverageClockText(log, gap.to)
            << " (" << Fixed(gap.from, 1) << " s to " << Fixed(gap.to, 1)
            << " s): " << Fixed(gap.Length(), 1) << " s\n";
    }
}

}  // namespace

int RunCoverage(const CliOptions& options, std::ostream& out, std::ostream& err)
{
    CLeqData log;
    int status = kExitOk;
    if (!LoadLogFile(log, options, err, status)) {
        return status;
    }
    // The whole log is measured first because its ends replace an end the options leave out. With
    // a log from 0 to 300 and only from set to 60, the second call covers 60 to 300.
    const LogCoverage whole = CoverageOf(log);
    const LogCoverage coverage =
        CoverageOf(log, options.from.value_or(whole.from), options.to.value_or(whole.to));
    if (options.json) {
        out << CoverageJson(coverage) << "\n";
    } else {
        PrintCoverage(log, coverage, out);
    }
    return kExitOk;
}

}  // namespace quorvant::cli
