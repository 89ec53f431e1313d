/*
 * Judges a log against a limit profile and prints the outcome of each rule as text or JSON.
 * RunEvaluate parses the arguments, finds the profile, loads the log and evaluates it, and a
 * failure at any of the first three steps ends the run before anything is printed to the normal
 * output. Both printers read the finished evaluation, and the exit status is taken from it too, so
 * it does not depend on the output format.
 */
#include "cli/EvaluateCommand.h"

#include <cstdio>
#include <string_view>

#include "cli/CliCommands.h"
#include "cli/CliLog.h"
#include "limits/ProfileLocator.h"
#include "cli/UsageError.h"
#include "core/JsonObject.h"
#include "limits/CProfileEvaluator.h"
#include "limits/LevelText.h"

namespace quorvant::cli {

namespace {

// An empty logPath or profile means not given, which is how the parser notices a second log file
// and a missing argument.
struct EvaluateOptions {
    std::string logPath;
    std::string profile;
    bool json = false;
};

bool ParseEvaluateOptions(const std::vector<std::string>& arguments, EvaluateOptions& options,
                          std::string& error)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--json") {
            options.json = true;
        } else if (argument == "--profile") {
            if (i + 1 >= arguments.size()) {
                error = "--profile needs a profile name or file";
                return false;
            }
            // Stepping i past the value keeps the loop from reading it as the log file. The value
            // is taken as it stands, even with leading dashes, and a repeated --profile replaces
            // the earlier one.
            options.profile = arguments[++i];
        } else if (argument.rfind("--", 0) == 0) {
            // A match is only possible at position 0, so the test is for a leading double dash. An
            // argument with a single dash is taken as a log path.
            error = "unknown option '" + argument + "'";
            return false;
        } else if (options.logPath.empty()) {
            options.logPath = argument;
        } else {
            error = "one log file only";
            return false;
        }
    }
    // Tested after the loop, so that the file and the options may come in either order.
    if (options.logPath.empty() || options.profile.empty()) {
        error = "a log file and --profile are needed";
        return false;
    }
    return true;
}

std::string WindowJson(const RuleWindow& window)
{
    JsonObject json;
    json.Add("kind", std::string_view(WindowKindName(window.kind)));
    // The other kinds have no length, so their JSON leaves the key out.
    if (window.kind == WindowKind::Sliding || window.kind == WindowKind::Blocks) {
        json.Add("seconds", window.seconds);
    }
    return json.Text();
}

std::string EpisodeJson(const LimitEpisode& episode)
{
    JsonObject json;
    json.Add("level",
             std::string_view(episode.level == LimitEpisode::Level::Limit ? "limit" : "warning"));
    json.Add("first", episode.first).Add("last", episode.last);
    // Measured levels go through RoundedToHundredths here and in RuleJson, while the limit and
    // warning levels are written without it.
    json.AddDouble("peak", RoundedToHundredths(episode.peak)).Add("peak_time", episode.peakTime);
    return json.Text();
}

std::string RuleJson(const LimitRule& rule, bool measured, const RuleOutcome& outcome)
{
    JsonObject json;
    json.Add("name", rule.name).Add("metric", std::string_view(MetricName(rule.metric)));
    json.AddRaw("window", WindowJson(rule.window));
    json.AddDouble("limit", rule.levels.limit);
    if (rule.levels.warning) {
        json.AddDouble("warning", *rule.levels.warning);
    } else {
        // The key stays present with null, so that a reader finds the same keys in each rule.
        json.AddRaw("warning", "null");
    }
    // A rule that was not measured still gets its remaining keys here, whereas PrintRuleText stops
    // after saying so.
    json.Add("measured", measured);
    // The maximum is optional and is tested before it is dereferenced; without one, its time is
    // null as well.
    if (outcome.Max()) {
        json.AddDouble("max", RoundedToHundredths(*outcome.Max()));
        json.Add("max_time", outcome.MaxTime());
    } else {
        json.AddRaw("max", "null").AddRaw("max_time", "null");
    }
    json.Add("above_limit", static_cast<std::int64_t>(outcome.AboveLimit()));
    json.Add("above_warning", static_cast<std::int64_t>(outcome.AboveWarning()));
    std::string episodes = "[";
    for (const LimitEpisode& episode : outcome.Episodes()) {
        // The text starts as a lone bracket, so a size above 1 means an episode is already there
        // and a comma is due.
        episodes += (episodes.size() > 1 ? "," : "") + EpisodeJson(episode);
    }
    json.AddRaw("episodes", episodes + "]");
    return json.Text();
}

void PrintJson(const CProfileEvaluator& evaluation, std::ostream& out)
{
    std::string rules = "[";
    for (std::size_t i = 0; i < evaluation.RuleCount(); ++i) {
        // The profile's rule, its measured flag and its outcome belong together by index, here and
        // in PrintText.
        rules += (i > 0 ? "," : "") + RuleJson(evaluation.Profile().rules[i],
                                               evaluation.Measured(i), evaluation.Outcome(i));
    }
    JsonObject json;
    json.Add("profile", evaluation.Profile().name).AddRaw("rules", rules + "]");
    out << json.Text() << "\n";
}

std::string WindowText(const RuleWindow& window)
{
    // Only sliding windows and blocks name their length, so 900 seconds reads "sliding 900 s" or
    // "clock blocks of 900 s".
    switch (window.kind) {
        case WindowKind::Sliding:
            return "sliding " + std::to_string(window.seconds) + " s";
        case WindowKind::Blocks:
            return "clock blocks of " + std::to_string(window.seconds) + " s";
        case WindowKind::Whole:
            return "whole log";
        case WindowKind::Record:
            return "each record";
    }
    // Each case above returns, so this is reached only by a kind that the switch does not list.
    return "";
}

std::string TimeText(const CLeqData& log, std::uint32_t seconds)
{
    std::string clock;
    log.FormatTime(clock, seconds, true, false, 0);
    return std::to_string(seconds) + " s (" + clock + ")";
}

void PrintRuleText(const CLeqData& log, const LimitRule& rule, bool measured,
                   const RuleOutcome& outcome, std::ostream& out)
{
    out << rule.name << " (" << MetricName(rule.metric) << ", " << WindowText(rule.window) << "): ";
    if (!measured) {
        out << "not measured\n";
        return;
    }
    out << "limit " << LimitText(rule.levels.limit) << " dB";
    if (rule.levels.warning) {
        out << ", warning " << LimitText(*rule.levels.warning) << " dB";
    }
    // The maximum is dereferenced below, so a rule without one has to end here, after its limits
    // have been printed.
    if (!outcome.Max()) {
        out << "; no value\n";
        return;
    }
    out << "; highest " << ValueText(*outcome.Max(), 2) << " dB at "
        << TimeText(log, outcome.MaxTime()) << "; above the limit " << outcome.AboveLimit()
        << ", above the warning " << outcome.AboveWarning() << "\n";
    // Episodes follow on indented lines of their own, limit and warning episodes in the order the
    // outcome holds them.
    for (const LimitEpisode& episode : outcome.Episodes()) {
        out << "  " << (episode.level == LimitEpisode::Level::Limit ? "limit" : "warning")
            << " episode " << TimeText(log, episode.first) << " to " << TimeText(log, episode.last)
            << ", peak " << ValueText(episode.peak, 2) << " dB at "
            << TimeText(log, episode.peakTime) << "\n";
    }
}

void PrintText(const CLeqData& log, const CProfileEvaluator& evaluation, std::ostream& out)
{
    const LimitProfile& profile = evaluation.Profile();
    out << "Profile: " << profile.name;
    if (!profile.source.empty()) {
        out << " (" << profile.source << ")";
    }
    out << "\n";
    for (std::size_t i = 0; i < evaluation.RuleCount(); ++i) {
        PrintRuleText(log, profile.rules[i], evaluation.Measured(i), evaluation.Outcome(i), out);
    }
    out << "Limit exceeded: " << (evaluation.AnyLimitExceeded() ? "yes" : "no") << "\n";
}

}  // namespace

int RunEvaluate(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    EvaluateOptions options;
    std::string error;
    if (!ParseEvaluateOptions(arguments, options, error)) {
        PrintUsageError(err, "evaluate", error);
        return kExitUsage;
    }
    LimitProfile profile;
    // A profile that cannot be found ends with the same status as a bad command line, and before
    // time is spent on loading the log.
    if (!FindProfile(options.profile, profile, error)) {
        err << "quorvant-cli: evaluate: " << error << "\n";
        return kExitUsage;
    }
    CLeqData log;
    int status = kExitOk;
    // When loading fails, the status passed in here becomes the exit status.
    if (!LoadLogPath(log, options.logPath, err, status)) {
        return status;
    }
    const CProfileEvaluator evaluation = CProfileEvaluator::Evaluate(profile, log);
    if (options.json) {
        PrintJson(evaluation, out);
    } else {
        PrintText(log, evaluation, out);
    }
    return evaluation.AnyLimitExceeded() ? kExitLimitExceeded : kExitOk;
}

}  // namespace quorvant::cli
