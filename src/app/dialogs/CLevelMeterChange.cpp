/*
 * Puts the dialog's fields into the settings, holding back the ones that a running log must not
 * see change under it.
 */
#include "app/dialogs/CLevelMeterChange.h"

#include "app/dialogs/CSPLLog.h"
#include "app/dialogs/ReadingRates.h"
#include "leq/LiveLogTypes.h"

namespace quorvant {

CLevelMeterChange::CLevelMeterChange(SettingsRecord& settings, ILiveLog* runningLog)
    : m_settings(settings), m_runningLog(runningLog)
{
}

void CLevelMeterChange::Take(const CSPLLog& dialog)
{
    if (m_runningLog == nullptr) {
        dialog.Store(m_settings);
        // Store comes first, since the reading rate is fitted to the new log interval.
        m_settings.readingRateMs =
            ReadingRateForInterval(m_settings.readingRateMs, m_settings.logInterval);
        return;
    }
    // Store overwrites these three, so the values in force are saved first and put back
    // afterwards; new corrections then go only to the log, and only if one differs.
    const double logInterval = m_settings.logInterval;
    const double leqCorrection = m_settings.leqCorrection;
    const double levelCorrection = m_settings.levelCorrection;
    dialog.Store(m_settings);
    const double newLeqCorrection = m_settings.leqCorrection;
    const double newLevelCorrection = m_settings.levelCorrection;
    m_settings.logInterval = logInterval;
    // The corrections in force change with the log's next record, when it applies them.
    m_settings.leqCorrection = leqCorrection;
    m_settings.levelCorrection = levelCorrection;
    if (newLeqCorrection != leqCorrection || newLevelCorrection != levelCorrection) {
        m_runningLog->RequestCorrectionChange(newLeqCorrection, newLevelCorrection);
    }
}

}  // namespace quorvant
