/*
 * Turns the outcome of loading a log into readable sentences: LoadProblemText tells why a file was
 * refused, LeftOutText how many bytes of a cut-off last record were dropped. Both return an empty
 * string when there is nothing to tell.
 */
#include "leq/LoadNote.h"

#include <cstdio>

namespace quorvant {

std::string LoadProblemText(const LoadNote& note)
{
    switch (note.problem) {
        case LoadProblem::Unreadable:
            return "The file cannot be read.";
        case LoadProblem::CutInHeader:
            return "The file is cut off inside its header.";
        case LoadProblem::CutInInformation:
            return "The file is cut off inside its log information.";
        case LoadProblem::NotALog:
            return "The file is not a level log.";
        case LoadProblem::UnknownVersion: {
            char text[96];
            // The version is padded to eight hex digits, so 0x205 shows as 00000205; the sentence
            // then takes 77 bytes with its terminator and fits the buffer.
            std::snprintf(text, sizeof text,
                          "The file is a level log of version %08X, which this program cannot "
                          "read.",
                          static_cast<unsigned>(note.version));
            return text;
        }
        case LoadProblem::TooLarge:
            return "The log does not fit in memory.";
        case LoadProblem::None:
            break;
    }
    return {};
}

std::string LeftOutText(const LoadNote& note)
{
    if (note.bytesLeftOut == 0) {
        return {};
    }
    return "The logfile ends inside a record (it was cut off): the last " +
           std::to_string(note.bytesLeftOut) +
           (note.bytesLeftOut == 1 ? " byte was left out." : " bytes were left out.");
}

}  // namespace quorvant
