#pragma once

#include <functional>
#include <string>

#include "seal/CLogSealer.h"
#include "seal/SealKey.h"

namespace quorvant {
class CLiveLog;
}

namespace quorvant::seal {

// The seal of a live log as it is recorded: each log file of a run (a restart gives a numbered
// file) gets its own seal beside it, appended as the records come, marked when the program
// rewrites the records for a correction change, and closed when the log stops.
class CLiveLogSeal {
public:
    using ErrorSink = std::function<void(const std::string&)>;

    // `program` names the program in the seal's correction changes; a failing seal is told
    // to `tell` once, not with every record.
    CLiveLogSeal(const SealKeyPair& key, std::string program, ErrorSink tell);

    // Follows the live log: begins the seal of a new log file, seals what the log gained.
    void Follow(const CLiveLog& log);
    // The log was stopped: its seal is finished.
    void Finish();

private:
    void SealCorrection(const CLiveLog& log);
    void Tell(const std::string& error);

    CLogSealer m_sealer;
    std::string m_program;
    ErrorSink m_tell;
    std::string m_lastError;
    std::uint32_t m_correctionsSeen = 0;
};

}  // namespace quorvant::seal
