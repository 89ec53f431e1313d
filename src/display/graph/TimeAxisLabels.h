#pragma once

#include <QFont>
#include <QTextLayout>
#include <map>
#include <memory>
#include <string>

class QPainter;

namespace quorvant {

// The clock-time labels of one time axis, each text laid out once. A long axis repeats its texts
// (a week shows every hour's clock time seven times) and laying a text out costs more than
// painting it.
class TimeAxisLabels {
public:
    // Texts are laid out in `paintFont` (the painter's font, which knows the device) and measured
    // in `measureFont`.
    TimeAxisLabels(const QFont& paintFont, const QFont& measureFont);

    // Paints `text` as QPainter::drawText(QRect(-width, 0, width, height), Qt::AlignRight |
    // Qt::AlignTop | Qt::TextDontClip, text) does, width being the text's width in whole pixels
    // in the measuring font: the text ends at the origin with its top on it.
    void Draw(QPainter& painter, const std::string& text);

private:
    struct Label {
        QTextLayout layout;
        int width = 0;
    };
    const Label& LaidOut(const std::string& text);

    QFont m_paintFont;
    QFont m_measureFont;
    std::map<std::string, std::unique_ptr<Label>> m_labels;
};

}  // namespace quorvant
