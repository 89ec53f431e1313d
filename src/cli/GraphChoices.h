#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QGuiApplication;

namespace quorvant {

struct LogGraphSettings;

// What the graph shows, as the plot and report commands take it from their options: which
// curves (none given: the page's default curves) and which percentile levels LN.
struct GraphChoices {
    std::vector<double> percentiles;
    std::optional<std::vector<std::string>> curves;
};

namespace cli {

// "--percentile N": 0 < N < 100, at most as many as the graph shows.
bool ParsePercentileChoice(const std::string& text, GraphChoices& choices);
// "--curves max,min,ave,peak,session,period,rolling,zoomed": any of these, comma-separated.
bool ParseCurveChoice(const std::string& text, GraphChoices& choices);
void ApplyGraphChoices(const GraphChoices& choices, LogGraphSettings& settings);

// Text needs a GUI application for its font database; the offscreen platform gives one without
// a display. The caller keeps the application for as long as it paints: one that lived until
// static destruction would outlive Qt's own per-thread state and warn at exit. Null when an
// application exists already.
std::unique_ptr<QGuiApplication> EnsureGuiApplication();

}  // namespace cli
}  // namespace quorvant
