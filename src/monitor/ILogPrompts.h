#pragma once

#include <string>

#include "monitor/DeviceIdentity.h"

namespace quorvant {

struct LogInfoRecord;
struct SettingsRecord;

// The dialogs of a log session. The desktop program shows the real dialogs; the command-line
// monitor answers from its options.
class ILogPrompts {
public:
    virtual ~ILogPrompts() = default;
    // The Start Logging dialog on the settings and the current log information; true on OK.
    virtual bool RunStartLoggingDialog(SettingsRecord& settings, LogInfoRecord& logInfo) = 0;
    // The Stop Logging dialog: true once the entered password equals `password` exactly.
    virtual bool AskStopPassword(const std::string& password) = 0;
    // The microphone calibration; true on OK, with `record` what the device said of itself
    // afterwards (known false when it could not be read).
    virtual bool RunMicCalibration(DeviceIdentity& record) = 0;
    // Shows a finished log; false with `containedNoData` telling why.
    virtual bool LoadLog(const std::string& fileName, bool& containedNoData) = 0;
};

}  // namespace quorvant
