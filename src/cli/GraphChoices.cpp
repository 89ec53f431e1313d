/*
 * Gathers the curve and percentile options into GraphChoices and later writes them into the graph
 * settings. Parsing stores only values it has checked, and applying relies on that: it has no
 * error path of its own.
 */
#include "cli/GraphChoices.h"

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>

#include "cli/ArgumentParsing.h"
#include "display/graph/LogGraphSettings.h"

namespace quorvant::cli {

namespace {

// Serves both to check a name, against a throwaway settings object, and to reach the real flag.
// `flag` is left as it was when the name is unknown.
bool CurveFlag(LogGraphSettings& settings, const std::string& name, bool*& flag)
{
    struct Named {
        const char* name;
        bool LogGraphSettings::*flag;
    };
    static constexpr Named kCurves[] = {
        {"max", &LogGraphSettings::showMax},         {"min", &LogGraphSettings::showMin},
        {"ave", &LogGraphSettings::showAve},         {"peak", &LogGraphSettings::showPeak},
        {"session", &LogGraphSettings::showSession}, {"period", &LogGraphSettings::showPeriod},
        {"rolling", &LogGraphSettings::showRolling}, {"zoomed", &LogGraphSettings::showZoomed},
    };
    for (const Named& curve : kCurves) {
        if (name == curve.name) {
            flag = &(settings.*curve.flag);
            return true;
        }
    }
    return false;
}

}  // namespace

bool ParsePercentileChoice(const std::string& text, GraphChoices& choices)
{
    double n = 0.0;
    // The range is tested as a negated "inside", so NaN is refused along with 0 and 100. The size
    // test keeps the index in ApplyGraphChoices below kPercentileCount.
    if (!ParseNumber(text, n) || !(n > 0.0 && n < 100.0) ||
        choices.percentiles.size() == kPercentileCount) {
        return false;
    }
    choices.percentiles.push_back(n);
    return true;
}

bool ParseCurveChoice(const std::string& text, GraphChoices& choices)
{
    std::vector<std::string> names;
    LogGraphSettings probe;
    std::size_t start = 0;
    // With "max,min" the names start at 0 and 4, then start becomes 8, past the size of 7, and the
    // loop ends. The `<=` gives "max," one more turn with an empty name, which is refused, as is
    // an empty text.
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        const std::string name = text.substr(start, comma - start);
        bool* flag = nullptr;
        if (!CurveFlag(probe, name, flag)) {
            return false;
        }
        names.push_back(name);
        start = comma + 1;
    }
    // Stored only once the whole list has passed, so a bad name leaves the choices untouched; a
    // second list replaces the first.
    choices.curves = names;
    return true;
}

void ApplyGraphChoices(const GraphChoices& choices, LogGraphSettings& settings)
{
    if (choices.curves) {
        for (bool* flag : {&settings.showMax, &settings.showMin, &settings.showAve,
                           &settings.showPeak, &settings.showSession, &settings.showPeriod,
                           &settings.showRolling, &settings.showZoomed}) {
            *flag = false;
        }
        for (const std::string& name : *choices.curves) {
            bool* flag = nullptr;
            // The result can be ignored because ParseCurveChoice has checked the names; an
            // unchecked one would leave a null pointer to write through.
            CurveFlag(settings, name, flag);
            *flag = true;
        }
    }
    settings.showPercentiles = !choices.percentiles.empty();
    for (std::size_t i = 0; i < choices.percentiles.size(); ++i) {
        settings.percentileN[i] = choices.percentiles[i];
        settings.showPercentileN[i] = true;
    }
}

std::unique_ptr<QGuiApplication> EnsureGuiApplication()
{
    if (QGuiApplication::instance() != nullptr) {
        return nullptr;
    }
    // Has to be set before the application is constructed, and overrides a platform set in the
    // environment.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Static, because the returned application outlives this call and keeps referring to argc and
    // argv.
    static int argc = 1;
    static char name[] = "quorvant-cli";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
}

}  // namespace quorvant::cli
