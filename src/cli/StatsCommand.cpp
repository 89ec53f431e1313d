#include "cli/CliCommands.h"
#include "cli/CliLog.h"
#include "core/JsonObject.h"
#include "leq/CPercentile.h"

namespace quorvant::cli {

namespace {

// The span asked for, in record times and in record indexes the way the log graph takes its
// percentile range: the first record at or after `from`, and the first at or after `to` (-1 when
// none, meaning up to the last record).
struct StatsSpan {
    std::uint32_t from = 0;
    std::uint32_t to = 0;
    std::int64_t firstIndex = 0;
    std::int64_t lastIndex = -1;
};

std::int64_t FirstIndexAtOrAfter(const CLeqData& log, std::uint32_t time)
{
    for (std::size_t i = 0; i < log.RecordCount(); ++i) {
        if (log.RecordTime(i) >= time) {
            return static_cast<std::int64_t>(i);
        }
    }
    return -1;
}

// Without --from/--to the whole log; a missing bound is the log's own.
StatsSpan SpanOf(const CLeqData& log, const CliOptions& options)
{
    StatsSpan span;
    span.from = options.from.value_or(log.RecordTime(0));
    span.to = options.to.value_or(log.RecordTime(log.RecordCount() - 1));
    span.firstIndex = FirstIndexAtOrAfter(log, span.from);
    span.lastIndex = FirstIndexAtOrAfter(log, span.to);
    return span;
}

struct SpanResult {
    bool ok = false;
    double leq = 0.0;
    double highestLevel = 0.0;
    double highestPeak = 0.0;
};

// Percentile levels of the record maxima over the span, as the log graph shows them; -1 where
// there is no answer (also when no record lies at or after the span's start).
std::vector<double> PercentilesOf(const CLeqData& log, const StatsSpan& span,
                                  const std::vector<double>& percents)
{
    if (span.firstIndex < 0) {
        return std::vector<double>(percents.size(), -1.0);
    }
    const CPercentile percentile;
    const int first = static_cast<int>(span.firstIndex);
    const int last = static_cast<int>(span.lastIndex);
    if (log.IsOctave()) {
        return percentile.PercentileLevelsOctave(percents, CPercentile::kMaxLevel, 0,
                                                 log.OctaveRecords(), first, last);
    }
    return percentile.PercentileLevels(percents, CPercentile::kMaxLevel, log.Records(), first,
                                       last);
}

std::string PercentilesJson(const std::vector<double>& percents, const std::vector<double>& levels)
{
    std::string json = "[";
    for (std::size_t i = 0; i < percents.size(); ++i) {
        JsonObject item;
        item.AddDouble("n", percents[i]).AddDouble("value", levels[i]);
        json += (i == 0 ? "" : ",") + item.Text();
    }
    return json + "]";
}

}  // namespace

int RunStats(const CliOptions& options, std::ostream& out, std::ostream& err)
{
    CLeqData log;
    int status = kExitOk;
    if (!LoadLogFile(log, options, err, status)) {
        return status;
    }
    const StatsSpan span = SpanOf(log, options);
    SpanResult result;
    result.ok = log.SpanLeq(result.leq, span.from, span.to, log.Header().leqCorrection,
                            &result.highestLevel, &result.highestPeak);
    const std::vector<double> levels = PercentilesOf(log, span, options.percentiles);
    if (options.json) {
        JsonObject json;
        json.Add("ok", result.ok).AddDouble("leq", result.leq);
        json.AddFloat("highest_level", result.highestLevel)
            .AddFloat("highest_peak", result.highestPeak)
            .AddRaw("percentiles", PercentilesJson(options.percentiles, levels));
        out << json.Text() << "\n";
    } else {
        out << "Span:          " << span.from << " s to " << span.to << " s\n"
            << "Leq:           " << (result.ok ? FloatText(result.leq) + " dB" : "---") << "\n"
            << "Highest level: " << FloatText(result.highestLevel) << " dB\n"
            << "Highest peak:  " << FloatText(result.highestPeak) << " dB\n";
        for (std::size_t i = 0; i < levels.size(); ++i) {
            out << "L" << options.percentiles[i] << ":" << std::string(13, ' ')
                << (levels[i] < 0.0 ? std::string("---") : FloatText(levels[i]) + " dB") << "\n";
        }
    }
    return kExitOk;
}

}  // namespace quorvant::cli
