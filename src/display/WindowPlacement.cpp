/*
 * Fits window rectangles into a screen area by shrinking them first and shifting them second.
 */
#include "display/WindowPlacement.h"

#include <algorithm>

namespace quorvant {

QRect KeptInside(const QRect& wanted, const QRect& available, int titleRoom)
{
    const QRect room = available.adjusted(0, titleRoom, 0, 0);
    // Without any room the clamps below would get reversed bounds, so the rectangle is returned
    // unchanged.
    if (room.isEmpty()) {
        return wanted;
    }
    // Cutting the size first keeps each clamp's upper bound at or above its lower one.
    const int width = std::min(wanted.width(), room.width());
    const int height = std::min(wanted.height(), room.height());
    const int left = std::clamp(wanted.left(), room.left(), room.left() + room.width() - width);
    const int top = std::clamp(wanted.top(), room.top(), room.top() + room.height() - height);
    return {left, top, width, height};
}

QRect CentredIn(const QSize& size, const QRect& available, int titleRoom)
{
    QRect centred(QPoint(), size);
    centred.moveCenter(available.center());
    return KeptInside(centred, available, titleRoom);
}

}  // namespace quorvant
