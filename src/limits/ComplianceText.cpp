/*
 * Writes the limits part of a report as plain strings, in English or Swedish. The heading comes
 * from the profile alone, while the lines walk the evaluated rules and pair each with its outcome
 * by index. Both take their words from the same pair of tables, so the language is chosen once per
 * call and the sentence structure is shared.
 */
#include "limits/ComplianceText.h"

#include <algorithm>
#include <cstdio>

#include "limits/LevelText.h"
#include "limits/RuleOutcome.h"

namespace quorvant {

namespace {

// The tables below are filled by position, so a new word has to take the same place in the struct
// and in both of them.
struct ComplianceWords {
    const char* heading;
    const char* highest;
    const char* limit;
    const char* episode;
    const char* episodes;
    const char* notMeasured;
    const char* noValue;
};

constexpr ComplianceWords kEnglish = {
    "Limits",       "highest", "limit", "episode above the limit", "episodes above the limit",
    "not measured", "no value"};
constexpr ComplianceWords kSwedish = {
    "Gränsvärden",           "högsta",    "gräns",      "period över gränsen",
    "perioder över gränsen", "mäts inte", "inget värde"};

// Episodes of another level than Limit are left out, since the line speaks only of those above the
// limit.
std::size_t LimitEpisodes(const RuleOutcome& outcome)
{
    return static_cast<std::size_t>(
        std::count_if(outcome.Episodes().begin(), outcome.Episodes().end(),
                      [](const LimitEpisode& e) { return e.level == LimitEpisode::Level::Limit; }));
}

}  // namespace

std::string ComplianceHeading(const LimitProfile& profile, bool swedish)
{
    std::string heading =
        std::string((swedish ? kSwedish : kEnglish).heading) + ": " + profile.name;
    if (!profile.source.empty()) {
        heading += " (" + profile.source + ")";
    }
    return heading;
}

std::vector<std::string> ComplianceLines(const CProfileEvaluator& evaluation, bool swedish)
{
    const ComplianceWords& words = swedish ? kSwedish : kEnglish;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < evaluation.RuleCount(); ++i) {
        const LimitRule& rule = evaluation.Profile().rules[i];
        const RuleOutcome& outcome = evaluation.Outcome(i);
        std::string line = rule.name + ": ";
        // A rule without values still gets its line: first the case where the log cannot answer
        // it, then the case where no value was formed. Only after both may Max be dereferenced.
        if (!evaluation.Measured(i)) {
            line += words.notMeasured;
        } else if (!outcome.Max()) {
            line += words.noValue;
        } else {
            const std::size_t episodes = LimitEpisodes(outcome);
            line += std::string(words.highest) + " " + ValueText(*outcome.Max(), 1) + " dB" + ", " +
                    words.limit + " " + LimitText(rule.levels.limit) + " dB" + ", " +
                    std::to_string(episodes) + " " +
                    (episodes == 1 ? words.episode : words.episodes);
        }
        lines.push_back(line);
    }
    return lines;
}

}  // namespace quorvant
