#include "display/SplPaintContext.h"

namespace quorvant {

SplFont::SplFont(const QFont& font, QPaintDevice* device)
    : font(font),
      metrics(font, device),
      mWidth(metrics.horizontalAdvance(QLatin1Char('M'))),
      mHeight(metrics.height())
{
}

SplPaintContext::SplPaintContext(QPainter& painter, const QRect& area, const SplWindowState& state)
    : painter(painter),
      state(state),
      scheme(SplColourScheme::ForChoice(state.colourChoice)),
      overload(state.values.overload),
      area{area.left(), area.top(), area.right() + 1, area.bottom() + 1},
      sizes(SplWindowPainter::Sizes(area.width(), state.values.weighting,
                                    painter.device()->logicalDpiY())),
      big(SplWindowPainter::BoldArial(sizes.big), painter.device()),
      small(SplWindowPainter::BoldArial(sizes.small), painter.device()),
      tiny(SplWindowPainter::BoldArial(sizes.tiny), painter.device())
{
}

void SplPaintContext::Fill(const Edges& edges, const QColor& colour) const
{
    if (edges.Width() > 0 && edges.Height() > 0) {
        painter.fillRect(edges.ToRect(), colour);
    }
}

void SplPaintContext::Draw(const SplFont& font, const QString& text, int x, int baseline,
                           Align align, const QColor& colour) const
{
    if (text.isEmpty()) {
        return;
    }
    const int width = font.TextWidth(text);
    const int left = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
    painter.setFont(font.font);
    painter.setPen(colour);
    painter.drawText(left, baseline, text);
}

void SplPaintContext::DrawBelow(const SplFont& font, const QString& text, int x, int top,
                                Align align, const QColor& colour) const
{
    Draw(font, text, x, top + font.metrics.ascent(), align, colour);
}

void SplPaintContext::DrawAbove(const SplFont& font, const QString& text, int x, int bottom,
                                Align align, const QColor& colour) const
{
    Draw(font, text, x, bottom - font.metrics.descent(), align, colour);
}

}  // namespace quorvant
