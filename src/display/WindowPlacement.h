#pragma once

#include <QRect>

namespace quorvant {

// `wanted` (a window's inner rectangle) moved, and shrunk where it is larger, so that it lies
// wholly inside `available` with `titleRoom` pixels above it for the frame's title bar: a window
// must never open where its title or its lower part cannot be reached.
QRect KeptInside(const QRect& wanted, const QRect& available, int titleRoom);

// A window of `size` centred in `available`, kept inside as above.
QRect CentredIn(const QSize& size, const QRect& available, int titleRoom);

}  // namespace quorvant
