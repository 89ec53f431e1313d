/*
 * Loads one log and answers with its facts, either as a single JSON object or as an aligned
 * summary for reading. Both forms draw on the header, the log information and the last record. The
 * JSON keeps raw codes and numbers for programs, while the summary turns them into names and
 * rounded text. When loading fails nothing is written to the output and the loader's status is
 * returned.
 */
#include <cstdio>

#include "cli/CliCommands.h"
#include "cli/CliLog.h"
#include "cli/GuidelineJson.h"
#include "core/JsonObject.h"
#include "core/LineText.h"
#include "leq/GuidelineName.h"
#include "report/FixedNumberText.h"
#include "report/ReportTexts.h"

namespace quorvant::cli {

namespace {

// The values both forms of the answer show, taken once from the loaded log.
struct LogFacts {
    double finalLeq = 0.0;
    double duration = 0.0;
};

// The last record's session Leq stands for the whole log and its time for the length in seconds.
// The index is the count minus one, so the log must hold at least one record.
LogFacts FactsOf(const CLeqData& log)
{
    const LogRecord last = log.BroadbandRecord(log.RecordCount() - 1);
    return {last.sessionLeq, static_cast<double>(last.time)};
}

std::string InfoJson(const CLeqData& log)
{
    const LogHeader& h = log.Header();
    const LogInfoRecord& info = log.LogInfo();
    const LogFacts facts = FactsOf(log);
    JsonObject json;
    json.Add("version", h.version).Add("flags", h.flags).Add("start_time", h.startTime);
    json.Add("weighting", h.weighting);
    // These repeat single bits of `flags` as booleans, so a reader of the JSON need not know the
    // bit values.
    json.Add("slow", (h.flags & kLogFlagSlow) != 0);
    json.Add("octave", (h.flags & kLogFlagOctave) != 0);
    json.Add("weather", (h.flags & kLogFlagWeather) != 0);
    json.AddDouble("leq_correction", h.leqCorrection)
        .AddDouble("level_correction", h.levelCorrection);
    json.AddDouble("uncertainty", h.uncertainty);
    json.AddDouble("sensitivity_start", h.sensitivityStart);
    json.AddDouble("sensitivity_stop", h.sensitivityStop);
    // Widened to int so that the class is added as a number and not as a character.
    json.Add("mic_class", int{h.micClass}).Add("record_count", h.recordCount);
    json.Add("guideline", info.guideline);
    // The settings text is empty for a guideline without any; added raw, it would leave a key with
    // no value and break the object, so the key is left out.
    if (const std::string settings = GuidelineSettingsJson(info); !settings.empty()) {
        json.AddRaw("guideline_settings", settings);
    }
    // Line breaks within these texts are left to the JSON escaping, while the summary flattens
    // them with OneLineText.
    json.Add("event", FieldText(info.event)).Add("place", FieldText(info.place));
    json.Add("engineer", FieldText(info.engineer)).Add("company", FieldText(info.company));
    json.Add("program_version", FieldText(info.programVersion));
    json.AddFloat("highest_level", log.HighestLevel()).AddFloat("lowest_level", log.LowestLevel());
    json.AddFloat("highest_peak", log.HighestPeak());
    json.AddFloat("final_leq", facts.finalLeq).AddFloat("duration", facts.duration);
    return json.Text();
}

// The log's Leq is computed, not measured: its stored float has digits no meter reads. Shown to
// the tenth of a decibel, as the levels are.
std::string LeqText(double leq)
{
    // AppendFixed adds to the string it is given, so it starts empty; 71.2437 comes out as "71.2".
    std::string text;
    AppendFixed(text, leq, 1);
    return text;
}

void PrintSummary(const CLeqData& log, std::ostream& out)
{
    const LogHeader& h = log.Header();
    const LogInfoRecord& info = log.LogInfo();
    std::string start;
    log.FormatTime(start, 0, true, false, 0);
    std::string duration;
    log.FormatDuration(duration, 0);
    // "0x", eight hex digits and the terminator take 11 of the 16 bytes. A version of 0x12 is
    // shown as 0x00000012.
    char version[16];
    std::snprintf(version, sizeof version, "0x%08x", h.version);
    // Labels are padded to 18 columns, which the longest, "Level correction:", just fits with its
    // space; a longer one would need all of them widened. The conditionals need their parentheses
    // because << binds tighter than ?:. Event, place, engineer and company are free text, so they
    // are made one line each to keep one field per row.
    out << "File:             " << log.Path() << "\n"
        << "Version:          " << version << "\n"
        << "Start:            " << start << "\n"
        << "Duration:         " << duration << "\n"
        << "Records:          " << h.recordCount << ((h.flags & kLogFlagOctave) ? " (octave)" : "")
        << "\n"
        << "Weighting:        " << WeightingLetters(h.weighting) << ", "
        << ((h.flags & kLogFlagSlow) ? "Slow" : "Fast") << "\n"
        << "Guideline:        " << GuidelineName(info.guideline) << "\n"
        << "Event:            " << OneLineText(FieldText(info.event)) << "\n"
        << "Place:            " << OneLineText(FieldText(info.place)) << "\n"
        << "Engineer:         " << OneLineText(FieldText(info.engineer)) << "\n"
        << "Company:          " << OneLineText(FieldText(info.company)) << "\n"
        << "Leq correction:   " << ShortFloatText(h.leqCorrection) << " dB\n"
        << "Level correction: " << ShortFloatText(h.levelCorrection) << " dB\n"
        << "Final Leq:        " << LeqText(FactsOf(log).finalLeq) << " dB\n"
        << "Highest level:    " << ShortFloatText(log.HighestLevel()) << " dB\n"
        << "Lowest level:     " << ShortFloatText(log.LowestLevel()) << " dB\n"
        << "Highest peak:     " << ShortFloatText(log.HighestPeak()) << " dB\n";
}

}  // namespace

int RunInfo(const CliOptions& options, std::ostream& out, std::ostream& err)
{
    CLeqData log;
    // LoadLogFile sets this when it fails, and that value becomes the exit status unchanged.
    int status = kExitOk;
    if (!LoadLogFile(log, options, err, status)) {
        return status;
    }
    if (options.json) {
        out << InfoJson(log) << "\n";
    } else {
        PrintSummary(log, out);
    }
    return kExitOk;
}

}  // namespace quorvant::cli
