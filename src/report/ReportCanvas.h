#pragma once

#include <QFont>
#include <QString>
#include <string>
#include <vector>

#include "report/EquipmentLines.h"
#include "report/PixelRect.h"
#include "report/ReportFont.h"

class QPainter;

namespace quorvant {

// The drawing rules every printed report shares: four faces (Arial 10 and 8 points, bold labels
// and regular values), line heights taken from the letter "M", label/value lines with the
// values in one column, white boxes with a triple frame, and the place, date and signature lines
// that end a report.
class ReportCanvas {
public:
    // `valueColumnText` is the label (in the 8-point bold face) whose width places the values.
    ReportCanvas(QPainter& painter, const PixelRect& area, const FontScale& scale,
                 const char* valueColumnText);

    const PixelRect& Area() const { return m_area; }
    int L10() const { return m_l10; }  // height of "M" in the 10-point bold face
    int L8() const { return m_l8; }    // height of "M" in the 8-point bold face
    int W8() const { return m_w8; }    // width of "M" in the 8-point bold face
    // Half the area's width: where the right column starts.
    int Half() const { return m_area.Width() / 2; }
    // The inside edge of a left-half box, which the texts in it must keep left of.
    int LeftBoxRight() const { return m_area.left + Half() - 2 * m_w8; }

    // A heading in the 10-point bold face with its top at y.
    void Heading(int x, int y, const std::string& text);
    // A label with its value in the value column; a value wider than the room up to `right`
    // wraps onto further lines in the value column, so none is cut. Returns the next line's y.
    int LargeLine(int x, int y, const std::string& label, const std::string& value, int right);
    int SmallLine(int x, int y, const std::string& label, const std::string& value, int right);
    // How many lines beyond one the value of a line at x takes: what a box around it must add.
    int ExtraLargeLines(int x, const std::string& value, int right) const;
    int ExtraSmallLines(int x, const std::string& value, int right) const;
    // Lines in the 8-point faces from y on; returns the y of the last one drawn (y when none).
    int SmallLines(int x, int y, const std::vector<LabelValue>& lines, int right);
    // Text in the 8-point faces at exactly x (table cells).
    void SmallText(int x, int y, const std::string& text, bool bold);
    int SmallWidth(const std::string& text, bool bold) const;
    // A left-half box from `top` to `bottom`: white, framed three times.
    void LeftBox(int top, int bottom);

    // "Place & Date:" with the place and today's date, or dots to write them on, then the
    // signature line with dots; `y` moves as the reports' line rules say. Returns the y below the
    // signature line.
    struct ClosingWords {
        const char* placeAndDateLabel;
        const char* signatureLabel;
        std::string place;
        std::string today;
    };
    int ClosingLines(int x, int y, const ClosingWords& words);
    // The statement column of a report: its lines, the address unless `compact` (the first line
    // after `addressLabel`, the other three in the value column even when empty), then the
    // closing lines. Returns the y below the signature line.
    int StatementColumn(int x, int y, std::vector<LabelValue> lines, const char* addressLabel,
                        const char (*address)[128], bool compact, const ClosingWords& words);

private:
    int DrawLine(int x, int y, const std::string& label, const std::string& value, int right,
                 const QFont& labelFont, const QFont& valueFont);
    QStringList ValueLines(int x, const std::string& value, int right, const QFont& font) const;
    void DrawAt(int x, int y, const QString& text, const QFont& font);
    QString FitDots(const QString& text, int x, bool dropFromFront) const;

    QPainter& m_painter;
    PixelRect m_area;
    QFont m_headingFont;  // T: Arial 10 bold
    QFont m_largeValue;   // V: Arial 10 regular
    QFont m_smallLabel;   // t: Arial 8 bold
    QFont m_smallValue;   // v: Arial 8 regular
    int m_l10 = 0;
    int m_l8 = 0;
    int m_w8 = 0;
    int m_valueOffset = 0;
};

}  // namespace quorvant
