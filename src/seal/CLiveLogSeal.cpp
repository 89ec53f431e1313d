#include "seal/CLiveLogSeal.h"

#include "leq/CLiveLog.h"

namespace quorvant::seal {

CLiveLogSeal::CLiveLogSeal(const SealKeyPair& key, std::string program, ErrorSink tell)
    : m_sealer(key), m_program(std::move(program)), m_tell(std::move(tell))
{
}

void CLiveLogSeal::Follow(const CLiveLog& log)
{
    if (!log.IsLive()) {
        return;
    }
    std::string error;
    if (!m_sealer.Active() || m_sealer.LogPath() != log.Path()) {
        if (m_sealer.Active() && !m_sealer.Finish(error)) {
            Tell(error);
        }
        // Changes applied to earlier logs are theirs.
        m_correctionsSeen = log.LastAppliedCorrection().number;
        if (!m_sealer.Begin(log.Path(), error)) {
            Tell(error);
            return;
        }
    }
    SealCorrection(log);
    if (!m_sealer.Follow(error)) {
        Tell(error);
    }
}

// A change is sealed before the rewritten records are read, so that they start the new chain.
void CLiveLogSeal::SealCorrection(const CLiveLog& log)
{
    const CLiveLog::AppliedCorrection applied = log.LastAppliedCorrection();
    if (applied.number == m_correctionsSeen) {
        return;
    }
    CorrectionBody change;
    change.oldLeqCorrection = applied.oldLeqCorrection;
    change.oldLevelCorrection = applied.oldLevelCorrection;
    change.newLeqCorrection = applied.newLeqCorrection;
    change.newLevelCorrection = applied.newLevelCorrection;
    change.utc = applied.when;
    change.program = m_program;
    std::string error;
    if (!m_sealer.SealCorrectionChange(change, error)) {
        Tell(error);
        return;  // tried again with the next record
    }
    m_correctionsSeen = applied.number;
}

void CLiveLogSeal::Finish()
{
    std::string error;
    if (m_sealer.Active() && !m_sealer.Finish(error)) {
        Tell(error);
    }
}

void CLiveLogSeal::Tell(const std::string& error)
{
    // Noted before it is told: telling may show a window, and records may come meanwhile.
    const bool fresh = error != m_lastError;
    m_lastError = error;
    if (fresh && m_tell) {
        m_tell(error);
    }
}

}  // namespace quorvant::seal
