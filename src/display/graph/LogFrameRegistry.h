#pragma once

#include "display/graph/LogGraphSettings.h"

namespace quorvant {

struct LogInfoRecord;

// The graph page's values below "Settings\\LogFrame". Reading stops at the first value that is
// missing or does not parse: what came before keeps what was read, the rest keep their defaults.
// A stored information record of another version is skipped without stopping. False when the
// key is missing or reading stopped early.
bool LoadLogFrameSettings(LogGraphSettings& settings, LogInfoRecord& currentInfo);
// Writes every value; false when a value could not be written.
bool SaveLogFrameSettings(const LogGraphSettings& settings, const LogInfoRecord& currentInfo);

}  // namespace quorvant
