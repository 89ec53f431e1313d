#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "seal/CLogSealer.h"
#include "seal/SealKey.h"

namespace quorvant {
class CLiveLog;
}

namespace quorvant::cli {

// The seal of `monitor --seal-key`: each log of the run (a restart gives a numbered file) gets
// its own seal beside it, appended as the records come and closed when the log stops.
class CMonitorSeal {
public:
    CMonitorSeal(const seal::SealKeyPair& key, std::ostream& err);

    // Follows the live log: begins the seal of a new log file, seals what the log gained.
    void Follow(const CLiveLog& log);
    // The log was stopped: its seal is finished.
    void Finish();

private:
    void Tell(const std::string& error);

    seal::CLogSealer m_sealer;
    std::ostream& m_err;
    std::string m_lastError;
};

}  // namespace quorvant::cli
