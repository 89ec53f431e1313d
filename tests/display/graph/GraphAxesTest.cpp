/*
 * Draws the same five vertical lines through VerticalLine and through QPainter's own drawLine,
 * each time on a fresh white image, and requires the two images to be equal under every listed
 * pen, transform, clip and antialiasing setup.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <string>

#include "display/graph/GraphAxes.h"

namespace quorvant {
namespace {

constexpr int kSide = 64;

// How a painter is set up before it draws a vertical line.
struct PainterSetup {
    const char* name;
    QPen pen;
    QTransform transform;
    bool antialiased = false;
    bool clipped = false;
};

// Lines at x = 10 from y1 to y2 - 1 and a few more, drawn one way or the other.
QImage Lines(const PainterSetup& setup, bool byVerticalLine)
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(setup.pen);
    painter.setTransform(setup.transform);
    painter.setRenderHint(QPainter::Antialiasing, setup.antialiased);
    if (setup.clipped) {
        // Keeps x 12 to 41 and y 8 to 37, so the lines at x = 10 and 14 vanish and the one at x =
        // 20 is cut at both ends.
        painter.setClipRect(12, 8, 30, 30);
    }
    const int lines[][3] = {{10, 5, 50}, {14, 0, 1}, {20, -9, 90}, {30, 40, 40}, {40, 30, 20}};
    for (const auto& l : lines) {
        if (byVerticalLine) {
            VerticalLine(painter, l[0], l[1], l[2]);
        } else if (l[2] > l[1]) {
            // drawLine includes both end points, hence the - 1: {10, 5, 50} covers y 5 to 49 and
            // {14, 0, 1} one pixel. The empty {30, 40, 40} and reversed {40, 30, 20} are skipped,
            // so VerticalLine must paint nothing for them.
            painter.drawLine(l[0], l[1], l[0], l[2] - 1);
        }
    }
    return image;
}

TEST(GraphAxesTest, VerticalLinePaintsWhatTheLineOfThePenPaints)
{
    QPen flat(QColor(128, 128, 128), 0);
    flat.setCapStyle(Qt::FlatCap);
    const PainterSetup setups[] = {
        {"grid hairline", QPen(QColor(128, 128, 128), 0), {}},
        {"shifted", QPen(Qt::black, 0), QTransform::fromTranslate(3, 4)},
        {"half-pixel shift", QPen(Qt::black, 0), QTransform::fromTranslate(0.5, 0.5)},
        {"clipped", QPen(Qt::black, 0), {}, false, true},
        {"scaled", QPen(Qt::black, 0), QTransform::fromScale(1.5, 1.5)},
        {"antialiased", QPen(Qt::black, 0), {}, true},
        {"dashed", QPen(Qt::black, 0, Qt::DashLine), {}},
        {"wide", QPen(Qt::black, 3), {}},
        {"flat cap", flat, {}},
        {"translucent", QPen(QColor(255, 0, 0, 100), 0), {}},
    };
    for (const PainterSetup& setup : setups) {
        EXPECT_TRUE(Lines(setup, true) == Lines(setup, false)) << setup.name;
    }
}

}  // namespace
}  // namespace quorvant
