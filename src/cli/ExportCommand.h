#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace quorvant {

// quorvant-cli export IN.leq OUT.txt [--tab] [--interval SECONDS] [--zoom START:END]
//                     [--whole-log] [--weather] [--fahrenheit] [--comment-file PATH] [--coverage]
struct ExportCommandOptions {
    std::string input;
    std::string output;
    bool tabSeparated = false;
    std::uint32_t reportInterval = 0;
    bool zoomed = false;
    double zoomStart = 0.0;  // seconds since log start
    double zoomEnd = 0.0;
    bool wholeLog = false;  // with a zoom: export the whole log all the same
    bool includeWeather = false;
    bool fahrenheit = false;
    std::string commentFile;
    bool coverage = false;  // the span's coverage after the guideline's text
};

// Exit statuses of the export command.
inline constexpr int kExportOk = 0;
inline constexpr int kExportUsage = 1;
inline constexpr int kExportLoadFailed = 2;
inline constexpr int kExportFailed = 4;

// The printout comment of a --comment-file as the desktop program holds it (UTF-8). A file that
// is not UTF-8 is taken as Windows-1252, the code page the program's own texts use. False when
// the file cannot be read, is not a regular file or is too long to be a comment; `error` says
// which.
bool ReadComment(const std::string& path, std::string& comment, std::string& error);

// Reads the arguments that follow "export"; false with a one-line reason in `error`.
bool ParseExportCommand(const std::vector<std::string>& arguments, ExportCommandOptions& options,
                        std::string& error);

// Runs the export command: the text export of the log's guideline writer, byte for byte what the
// desktop program writes for the same log and choices. Returns the exit status; reasons go to
// `errors`, one line each.
int RunExportCommand(const std::vector<std::string>& arguments, std::ostream& errors);

}  // namespace quorvant
