#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/GraphChoices.h"

namespace quorvant {

// The picture could not be written (as `export` when its file cannot be).
inline constexpr int kPlotWriteFailed = 4;

// quorvant-cli plot IN.leq OUT.png [--width W] [--height H] [--zoom START:END]
//                   [--percentile N]... [--curves max,min,ave,peak,session,period,rolling,zoomed]
struct PlotCommandOptions {
    std::string input;
    std::string output;
    int width = 1600;
    int height = 900;
    bool zoomed = false;
    double zoomStart = 0.0;  // seconds since log start
    double zoomEnd = 0.0;
    GraphChoices graph;
};

// Reads the arguments that follow "plot"; false with a one-line reason in `error`.
bool ParsePlotCommand(const std::vector<std::string>& arguments, PlotCommandOptions& options,
                      std::string& error);

// Draws the log the way the graph page shows it on screen into a PNG, with no window and no
// display. Returns the exit status; reasons go to `errors`, one line each.
int RunPlotCommand(const std::vector<std::string>& arguments, std::ostream& errors);

}  // namespace quorvant
