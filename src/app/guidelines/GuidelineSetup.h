#pragma once

#include <cstdint>

#include "leq/LogInfoRecord.h"
#include "settings/SettingsRecord.h"

class QWidget;

namespace quorvant {

// Runs the settings dialog of `guideline` (British, British Industrial or SP-INFO) on the
// settings and the log information the next log takes. On OK both records take the dialog's
// values and true is returned; Cancel, or a guideline without settings, leaves them as they were.
// Storing the guideline id itself is up to the caller.
bool RunGuidelineSetup(std::int32_t guideline, SettingsRecord& settings, LogInfoRecord& info,
                       QWidget* parent);

}  // namespace quorvant
