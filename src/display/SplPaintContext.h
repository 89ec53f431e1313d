#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QString>

#include "display/SplColourScheme.h"
#include "display/SplWindowPainter.h"
#include "display/SplWindowState.h"

namespace quorvant {

// An area given by its edges, the right and bottom edges excluded.
struct Edges {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    int CentreX() const { return (left + right) / 2; }
    QRect ToRect() const { return QRect(left, top, right - left, bottom - top); }
};

// One font with the size of its "M", which every distance of the window is measured in.
struct SplFont {
    SplFont(const QFont& font, QPaintDevice* device);

    int TextWidth(const QString& text) const { return metrics.horizontalAdvance(text); }

    QFont font;
    QFontMetrics metrics;
    int mWidth;
    int mHeight;
};

// What the parts of one SPL window paint share: the painter, the fonts, the colours and the
// state, with text drawing anchored the way the window's layout gives its positions.
class SplPaintContext {
public:
    enum class Align { Left, Centre, Right };

    SplPaintContext(QPainter& painter, const QRect& area, const SplWindowState& state);

    void Fill(const Edges& edges, const QColor& colour) const;
    // Draws `text` with its top at `top` (or its bottom at `bottom` with DrawAbove).
    void DrawBelow(const SplFont& font, const QString& text, int x, int top, Align align,
                   const QColor& colour) const;
    void DrawAbove(const SplFont& font, const QString& text, int x, int bottom, Align align,
                   const QColor& colour) const;

    QPainter& painter;
    const SplWindowState& state;
    const SplColourScheme scheme;
    const bool overload;
    Edges area;
    SplWindowPainter::FontSizes sizes;
    SplFont big;
    SplFont small;
    SplFont tiny;
    Edges lower;  // the lower area under the two boxes
    Edges upperRightBox;

private:
    void Draw(const SplFont& font, const QString& text, int x, int baseline, Align align,
              const QColor& colour) const;
};

}  // namespace quorvant
