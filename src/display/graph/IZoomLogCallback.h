#pragma once

#include <cstdint>

namespace quorvant {

// Who applies the span the zoom dialog picks while it is still open.
class IZoomLogCallback {
public:
    virtual ~IZoomLogCallback() = default;
    // Absolute times, seconds since 1970.
    virtual void ApplyZoomSpan(std::int64_t selectionStart, std::int64_t selectionEnd) = 0;
};

}  // namespace quorvant
