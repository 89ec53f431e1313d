/*
 * Paints fills and outlines on rectangles whose right and bottom edges lie outside them; an empty
 * or inverted one draws nothing, so callers need not test sizes first.
 */
#include "report/PixelRect.h"

#include <QPainter>

namespace quorvant {

void FillPixelRect(QPainter& painter, const PixelRect& rect, const QColor& colour)
{
    if (rect.Width() > 0 && rect.Height() > 0) {
        painter.fillRect(rect.left, rect.top, rect.Width(), rect.Height(), colour);
    }
}

void OutlinePixelRect(QPainter& painter, const PixelRect& rect, const QColor& colour)
{
    if (rect.Width() <= 0 || rect.Height() <= 0) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Width 0 keeps the line one device pixel wide under any painter transform.
    painter.setPen(QPen(colour, 0));
    painter.setBrush(Qt::NoBrush);
    // A cosmetic pen outlines x .. x + w and y .. y + h inclusive.
    painter.drawRect(rect.left, rect.top, rect.Width() - 1, rect.Height() - 1);
    painter.restore();
}

void DrawFramedBox(QPainter& painter, const PixelRect& rect, const QColor& fill, int frames)
{
    FillPixelRect(painter, rect, fill);
    for (int i = 0; i < frames; ++i) {
        // Frame 0 covers the fill's own border pixels, so three frames reach two pixels beyond
        // `rect`.
        OutlinePixelRect(painter, rect.Grown(i), Qt::black);
    }
}

}  // namespace quorvant
