#pragma once

#include <cstdint>

namespace quorvant {

class GIntSpinButton;

// The minutes field of the British dialogs: 1 to 480 minutes, showing `seconds` in whole
// minutes (a length below a minute shows, and is then stored as, one minute).
GIntSpinButton* MakeMinutesField(std::int64_t seconds);

}  // namespace quorvant
