#pragma once

#include <QString>

#include "settings/SettingsRecord.h"

namespace quorvant {

// How the guideline dialogs name the microphone of the selected meter channel: its description
// without folder and extension, or `noneText` when there is none.
QString MeterMicrophoneText(const SettingsRecord& settings, const char* noneText);
// The microphone class of the selected meter channel: "1", "2", or `unknownText`.
QString MeterMicrophoneClassText(const SettingsRecord& settings, const char* unknownText);
// The class itself (1 or 2; anything else is unknown).
int MeterMicrophoneClass(const SettingsRecord& settings);

}  // namespace quorvant
