#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <string>

#include "display/graph/TimeAxisLabels.h"
#include "report/ReportFont.h"

namespace quorvant {
namespace {

constexpr int kSide = 160;

// A label set at the middle of a white image, turned as the time axis turns its labels, painted
// by the labels or by the painter's own text layout.
QImage Painted(const QFont& font, const std::string& text, bool byLabels)
{
    QImage image(kSide, kSide, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.translate(kSide / 2 + 3, kSide / 2);
    painter.rotate(-50.0);
    if (byLabels) {
        TimeAxisLabels labels(painter.font(), font);
        labels.Draw(painter, text);
        labels.Draw(painter, text);  // the second time from what the first one laid out
    } else {
        const QString qtext = QString::fromStdString(text);
        const QFontMetrics metrics(font);
        const int width = metrics.horizontalAdvance(qtext);
        for (int i = 0; i < 2; ++i) {
            painter.drawText(QRect(-width, 0, width, metrics.height()),
                             Qt::AlignRight | Qt::AlignTop | Qt::TextDontClip, qtext);
        }
    }
    return image;
}

TEST(TimeAxisLabelsTest, PaintsThePixelsOfThePaintersTextLayout)
{
    const FontScale screen{96, false, false};
    const FontScale printed{300, true, false};
    for (const FontScale& scale : {screen, printed}) {
        const QFont font = ReportFont(9, true, scale);
        for (const std::string text : {"00:00:00", "23:59:55", "7:05", " 12:30", "", "Mo 13"}) {
            const QImage expected = Painted(font, text, false);
            EXPECT_TRUE(Painted(font, text, true) == expected)
                << "'" << text << "' at " << scale.dpiY << " dpi";
            if (!text.empty()) {
                EXPECT_FALSE(expected == Painted(font, "", false)) << "'" << text << "' shows";
            }
        }
    }
}

}  // namespace
}  // namespace quorvant
