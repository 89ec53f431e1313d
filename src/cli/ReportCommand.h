#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "cli/GraphChoices.h"

namespace quorvant {

// quorvant-cli report IN.leq OUT.pdf [--zoom START:END] [--whole-log] [--comment-file PATH]
//                     [--page a4|letter] [--landscape] [--fahrenheit] [--percentile N]...
//                     [--curves LIST]
struct ReportCommandOptions {
    std::string input;
    std::string output;
    bool zoomed = false;
    double zoomStart = 0.0;  // seconds since log start
    double zoomEnd = 0.0;
    bool wholeLog = false;  // with a zoom: print the whole log all the same
    std::string commentFile;
    std::string profile;  // a limit profile for the compliance box; empty: none
    bool letter = false;  // US Letter instead of A4
    bool landscape = false;
    bool fahrenheit = false;
    GraphChoices graph;
};

// Reads the arguments that follow "report"; false with a one-line reason in `error`.
bool ParseReportCommand(const std::vector<std::string>& arguments, ReportCommandOptions& options,
                        std::string& error);

// Writes the printed page of the log's guideline as a PDF, the very page the desktop program
// prints, with no window and no display. Exit statuses as the export command's: 2 when the log
// cannot be loaded, 4 when the PDF cannot be written (the target then stays as it was).
int RunReportCommand(const std::vector<std::string>& arguments, std::ostream& errors);

}  // namespace quorvant
