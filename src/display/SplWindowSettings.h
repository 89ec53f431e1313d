#pragma once

#include <array>
#include <cstdint>

#include "display/SplWindowLayout.h"
#include "leq/CRemainingLEQ.h"

namespace quorvant {

// What the SPL window stores under "Settings\\SPL Window".
struct SplWindowSettings {
    int colourChoice = 0;
    SplWindowLayout layout = DefaultSplLayout();
    bool alwaysOnTop = false;
    bool showRemaining = true;
    bool showRemainingControls = false;
    RemainingLeqSettings remaining;
    std::array<std::int32_t, 4> windowRect{};  // left, top, right, bottom; all 0: none saved
    bool maximized = false;

    // Reads the values in their stored order and stops at the first one that is missing or
    // malformed; the rest keep what they hold. False when the key does not exist.
    bool Load();
    void Save() const;
};

}  // namespace quorvant
