/*
 * The live log acts first and the seal second, because the seal reads the file the log has
 * written. Callers get the live log's own result, which a failing seal does not change.
 */
#include "seal/CSealingLiveLog.h"

namespace quorvant::seal {

bool CSealingLiveLog::StartLiveLog(const LiveLogStart& start)
{
    const bool started = m_log.StartLiveLog(start);
    if (started) {
        Follow();
    }
    return started;
}

bool CSealingLiveLog::AppendLiveRecord(const LiveRecordValues& values)
{
    const bool appended = m_log.AppendLiveRecord(values);
    // Called after a failed append too; the seal ignores a log that is not live.
    Follow();
    return appended;
}

bool CSealingLiveLog::AppendLiveRecord(const LiveRecordValues& values, const LiveBandValues& bands)
{
    const bool appended = m_log.AppendLiveRecord(values, bands);
    Follow();
    return appended;
}

bool CSealingLiveLog::StopLiveLog(double sensitivityAtStop)
{
    const bool finished = m_log.StopLiveLog(sensitivityAtStop);
    if (m_seal) {
        m_seal->Finish();
    }
    return finished;
}

}  // namespace quorvant::seal
