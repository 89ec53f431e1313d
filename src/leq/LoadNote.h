#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvant {

// Why the last load of a .leq file failed, or what it had to leave out.
enum class LoadProblem {
    None,
    Unreadable,        // no such file, no right to read it, or not a regular file
    CutInHeader,       // a log's version word, then the file ends before its header does
    CutInInformation,  // the file ends inside the log information block
    NotALog,           // the first word is no level log version at all
    UnknownVersion,    // a level log of a version this program does not read
    TooLarge,          // the records do not fit in memory
};

struct LoadNote {
    LoadProblem problem = LoadProblem::None;
    std::uint32_t version = 0;     // the version word read, when there was one
    std::size_t bytesLeftOut = 0;  // a record cut off at the end of the file, not loaded
};

// The user's words for why a load failed; empty when it did not fail for a reason of its own.
std::string LoadProblemText(const LoadNote& note);
// The notice for a log that loaded without the cut-off record at its end; empty when nothing
// was left out.
std::string LeftOutText(const LoadNote& note);

}  // namespace quorvant
