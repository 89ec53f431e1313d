#pragma once

#include <string>

#include "leq/LogInfoRecord.h"

namespace quorvant::cli {

// The guideline settings a log was made with, as one JSON object: the period and rolling
// lengths of the British guidelines (with the recorded octave bands of British Industrial), or
// the event description and corrections of SP-INFO. Empty for a guideline without settings.
std::string GuidelineSettingsJson(const LogInfoRecord& info);

}  // namespace quorvant::cli
