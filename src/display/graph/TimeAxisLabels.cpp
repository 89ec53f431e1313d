#include "display/graph/TimeAxisLabels.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLine>

namespace quorvant {

TimeAxisLabels::TimeAxisLabels(const QFont& paintFont, const QFont& measureFont)
    : m_paintFont(paintFont), m_measureFont(measureFont)
{
}

// Laid out as the painter lays out text in a rectangle that does not wrap it: one line as wide
// as it needs, set on the layout's top.
const TimeAxisLabels::Label& TimeAxisLabels::LaidOut(const std::string& text)
{
    std::unique_ptr<Label>& label = m_labels[text];
    if (label == nullptr) {
        label = std::make_unique<Label>();
        const QString qtext = QString::fromStdString(text);
        label->width = QFontMetrics(m_measureFont).horizontalAdvance(qtext);
        label->layout.setText(qtext);
        label->layout.setFont(m_paintFont);
        label->layout.setCacheEnabled(true);
        label->layout.beginLayout();
        QTextLine line = label->layout.createLine();
        line.setLineWidth(0x01000000);
        line.setPosition(QPointF(0.0, 0.0));
        label->layout.endLayout();
    }
    return *label;
}

void TimeAxisLabels::Draw(QPainter& painter, const std::string& text)
{
    const Label& label = LaidOut(text);
    if (label.layout.lineCount() == 0) {
        return;
    }
    const QTextLine line = label.layout.lineAt(0);
    // Right-aligned in a box from -width to 0, in the painter's arithmetic, so that the text lands
    // on the same fraction of a pixel.
    const qreal offset = label.width - line.horizontalAdvance();
    line.draw(&painter, QPointF(-label.width + offset, 0.0));
}

}  // namespace quorvant
