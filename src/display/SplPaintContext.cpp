/*
 * Prepares what one paint of the SPL window shares and draws filled areas and single texts with
 * it. DrawBelow and DrawAbove turn an edge into a baseline and pass on to Draw, which sends small
 * fonts through a cache of laid-out texts and large ones through a cache of character images. Both
 * caches are static and have no lock, so they outlive the context and all painting has to stay on
 * one thread.
 */
#include "display/SplPaintContext.h"

#include <QHash>
#include <QImage>
#include <QStaticText>

namespace quorvant {
namespace {

// Qt draws glyphs from 64 pixels up as outlines, every time. The big digits are repainted on
// every reading, so they are drawn from images of their characters, made once per size and
// colour.
constexpr int kOutlineGlyphPixels = 64;
constexpr int kMostCachedGlyphs = 160;
constexpr int kMostCachedTexts = 600;

struct CachedGlyph {
    QImage image;
    int pad = 0;  // the image starts this far left of the pen, for overhanging shapes
};

// The reference points into the cache and holds only until the next call, which may clear or
// regrow it. Draw uses each image before asking for another.
const CachedGlyph& GlyphImage(const SplFont& font, QChar character, const QColor& colour)
{
    static QHash<quint64, CachedGlyph> cache;
    // Pixel size, character and colour fill 16, 16 and 32 bits. Family and weight are not in the
    // key, so the fonts used here may differ only in size.
    const quint64 key = (quint64(font.font.pixelSize() & 0xffff) << 48) |
                        (quint64(character.unicode()) << 32) | colour.rgba();
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;
    }
    if (cache.size() >= kMostCachedGlyphs) {
        cache.clear();  // a new window size: the old sizes are not coming back soon
    }
    CachedGlyph glyph;
    // With mHeight 80 and an advance of 60, the pad is 20 and the image 100 wide.
    glyph.pad = font.mHeight / 4;
    const int advance = font.metrics.horizontalAdvance(character);
    glyph.image =
        QImage(advance + 2 * glyph.pad, font.mHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels, so it must be cleared before drawing.
    glyph.image.fill(Qt::transparent);
    QPainter painter(&glyph.image);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(font.font);
    painter.setPen(colour);
    painter.drawText(glyph.pad, font.metrics.ascent(), QString(character));
    return *cache.insert(key, glyph);
}

// The labels are the same on every reading: their laid-out text is kept between paints.
const QStaticText& LaidOutText(const SplFont& font, const QString& text)
{
    static QHash<QString, QStaticText> cache;
    // The colour is left out because the painter's pen supplies it at drawing time.
    const QString key = QString::number(font.font.pixelSize()) + QLatin1Char('|') + text;
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;
    }
    if (cache.size() >= kMostCachedTexts) {
        cache.clear();
    }
    QStaticText laidOut(text);
    // Otherwise Qt guesses the format and could take characters such as < for markup.
    laidOut.setTextFormat(Qt::PlainText);
    laidOut.prepare(QTransform(), font.font);
    return *cache.insert(key, laidOut);
}

}  // namespace

SplFont::SplFont(const QFont& font, QPaintDevice* device)
    : font(font),
      metrics(font, device),
      mWidth(metrics.horizontalAdvance(QLatin1Char('M'))),
      mHeight(metrics.height())
{
}

// QRect::right() and bottom() name the last pixel inside, so the + 1 gives the excluded edge: 800
// pixels from 0 end at 800, not 799. The areas lower and upperRightBox start out empty.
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

// Empty or reversed edges draw nothing, so callers need not test for a bar of no width.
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
    // A text 50 wide at x 200 starts at 200, 175 or 150 for Left, Centre and Right.
    const int left = align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
    if (font.font.pixelSize() < kOutlineGlyphPixels) {
        painter.setFont(font.font);
        painter.setPen(colour);
        painter.drawStaticText(left, baseline - font.metrics.ascent(), LaidOutText(font, text));
        return;
    }
    int pen = left;
    for (const QChar character : text) {
        const CachedGlyph& glyph = GlyphImage(font, character, colour);
        // Taking the pad off again puts the character's origin on the pen, while the pen itself
        // moves on by the plain advance.
        painter.drawImage(pen - glyph.pad, baseline - font.metrics.ascent(), glyph.image);
        pen += font.metrics.horizontalAdvance(character);
    }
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
