#pragma once

#include <ostream>
#include <string>

namespace quorvant::cli {

// The one form of every command-line mistake, whichever command finds it:
//   quorvant-cli: COMMAND: message
//   Try 'quorvant-cli help COMMAND' for more.
// The caller exits with status 1.
inline void PrintUsageError(std::ostream& err, const std::string& command,
                            const std::string& message)
{
    err << "quorvant-cli: " << command << ": " << message << "\n"
        << "Try 'quorvant-cli help " << command << "' for more.\n";
}

}  // namespace quorvant::cli
