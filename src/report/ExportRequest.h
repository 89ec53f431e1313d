#pragma once

#include <cstdint>

namespace quorvant {

// The choices of one text export.
struct ExportRequest {
    bool zoomOnly = false;             // only the zoomed range, when the page is zoomed
    std::uint32_t reportInterval = 0;  // seconds per table row; 0: one row per record
    bool tabSeparated = false;
};

}  // namespace quorvant
