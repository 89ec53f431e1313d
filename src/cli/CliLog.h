#pragma once

#include <cstring>
#include <ostream>
#include <string>

#include "cli/CliOptions.h"
#include "core/TextCodec.h"
#include "leq/CLeqData.h"
#include "leq/RecordColumns.h"

namespace quorvant::cli {

// Loads the one .leq file named on the command line. On false `status` is the exit status and
// the reason is on `err`: the program's own load messages, or a usage line.
bool LoadLogFile(CLeqData& log, const CliOptions& options, std::ostream& err, int& status);
// The same for a path a command has parsed itself.
bool LoadLogPath(CLeqData& log, const std::string& path, std::ostream& err, int& status);

// A fixed-width Windows-1252 text field as UTF-8; a field without its terminating zero ends at
// the field's end.
template <std::size_t N>
std::string FieldText(const char (&field)[N])
{
    return Cp1252ToUtf8(std::string_view(field, strnlen(field, N)));
}

}  // namespace quorvant::cli
