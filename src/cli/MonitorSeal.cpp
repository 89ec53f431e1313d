/*
 * Keeps one seal in step with the live log: Follow opens, extends or changes it as the log's path
 * demands, and Finish closes the last one.
 */
#include "cli/MonitorSeal.h"

#include "leq/CLiveLog.h"

namespace quorvant::cli {

CMonitorSeal::CMonitorSeal(const seal::SealKeyPair& key, std::ostream& err)
    : m_sealer(key), m_err(err)
{
}

void CMonitorSeal::Follow(const CLiveLog& log)
{
    if (!log.IsLive()) {
        return;
    }
    std::string error;
    // A changed path means a new log file. The old seal is closed first, and a failure there is
    // told without keeping the new one from starting.
    if (!m_sealer.Active() || m_sealer.LogPath() != log.Path()) {
        if (m_sealer.Active() && !m_sealer.Finish(error)) {
            Tell(error);
        }
        if (!m_sealer.Begin(log.Path(), error)) {
            Tell(error);
            return;
        }
    }
    if (!m_sealer.Follow(error)) {
        Tell(error);
    }
}

void CMonitorSeal::Finish()
{
    std::string error;
    if (m_sealer.Active() && !m_sealer.Finish(error)) {
        Tell(error);
    }
}

// A failing seal is told once, not with every record.
void CMonitorSeal::Tell(const std::string& error)
{
    if (error != m_lastError) {
        m_err << "quorvant-cli: " << error << std::endl;
        m_lastError = error;
    }
}

}  // namespace quorvant::cli
