#pragma once

#include <QColor>

class QPainter;

namespace quorvant {

// A rectangle of device pixels the way the graph and report geometry states it: a fill covers
// the left and top edges but not the right and bottom ones.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    PixelRect Grown(int by) const { return {left - by, top - by, right + by, bottom + by}; }
};

void FillPixelRect(QPainter& painter, const PixelRect& rect, const QColor& colour);
// A one-pixel outline on the pixels the fill of `rect` would cover at its border.
void OutlinePixelRect(QPainter& painter, const PixelRect& rect, const QColor& colour);
// A white box with `frames` black outlines, each one pixel further out.
void DrawFramedBox(QPainter& painter, const PixelRect& rect, const QColor& fill, int frames);

}  // namespace quorvant
