#pragma once

#include "settings/SettingsRecord.h"

namespace quorvant {

class CSPLLog;
class ILiveLog;

// How what the Level Meter & Log dialog returns takes effect.
//
// Outside a log every field is stored and reading starts over with them. A log may have started
// while the dialog was open (by the level threshold or the schedule); that log goes on as it
// began: reading is not restarted under it (that would restart its clock and measurement), its
// log interval stays until the next log (the device's logger and the interval grid follow the
// setting), and changed corrections reach it through the log's own correction change, which
// rewrites header and records and then tells the reading cycle, so that all agree.
class CLevelMeterChange {
public:
    // `runningLog`: the live log when a log runs, else null.
    CLevelMeterChange(SettingsRecord& settings, ILiveLog* runningLog);

    // Stores the dialog's fields. Without a running log the caller starts reading over.
    void Take(const CSPLLog& dialog);

private:
    SettingsRecord& m_settings;
    ILiveLog* m_runningLog;
};

}  // namespace quorvant
