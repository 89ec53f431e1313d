// The printed report of a log under no particular guideline, and of British and British
// Industrial logs, whose statement names their guideline.
#include <algorithm>
#include <ctime>

#include "leq/CLeqData.h"
#include "leq/LogTimeText.h"
#include "report/EquipmentLines.h"
#include "report/PrintedReport.h"
#include "report/ReportCanvas.h"
#include "report/ReportPage.h"
#include "report/ReportResults.h"
#include "report/ReportTexts.h"

namespace quorvant {

namespace {

// Lays the report out in two columns: location above results on the left, equipment above
// statement on the right. The constructor computes the results once and the drawing methods share
// them. Each block returns the y it reached, and Draw uses those values to place whatever comes
// below.
class GenericReport {
public:
    GenericReport(QPainter& painter, const PixelRect& area, ReportPage& page,
                  const PrintReportLayout& layout)
        : m_canvas(painter, area, layout.scale, "National Standard/Guideline: "),
          m_page(page),
          m_info(ReportSource(page)),
          m_header(page.log.Header()),
          m_results(ComputeReportResults(page, true)),
          m_compact(layout.compactStatement)
    {
    }

    // Returns the y of the lower of the two columns, as y grows downwards.
    int Draw()
    {
        const PixelRect& area = m_canvas.Area();
        // The two upper blocks must be drawn first, because their ends fix where the lower ones
        // begin.
        const int locationBottom = DrawLocation();
        // Below the equipment lines, and below the location box when long values made it taller.
        const int resultsTop =
            std::max(DrawEquipment() + (3 * m_canvas.L8()) / 2, locationBottom + m_canvas.L8() / 2);
        // Results and statement start at the same y, so their headings stand level. With L8() at
        // 40, equipment ending at 500 and the location box at 530, that is max(500 + 60, 530 + 20)
        // = 560.
        const int leftBottom = DrawResults(resultsTop);
        const int rightBottom = DrawStatement(area.left + m_canvas.Half(), resultsTop);
        return std::max(leftBottom, rightBottom);
    }

private:
    // Decides on the peak lines, the box height and a correction label in DrawResults; all of them
    // must use this one test or the box and its text disagree.
    bool HasPeak() const { return m_results.highestPeak > 0.0; }
    // Returned as std::string so that DrawEquipment can append to it with +.
    std::string Weighting() const { return WeightingLetters(m_header.weighting); }

    // Heading and the y of its first line.
    int HeadingAt(int x, int y, const char* text)
    {
        m_canvas.Heading(x, y, text);
        // With L10() at 80 the first line comes 80 + 10 = 90 below the heading.
        return y + m_canvas.L10() + m_canvas.L10() / 8;
    }

    // Returns the bottom of its box.
    int DrawLocation()
    {
        const PixelRect& area = m_canvas.Area();
        const int l10 = m_canvas.L10();
        const int l8 = m_canvas.L8();
        int y = HeadingAt(area.left, area.top, "Location:");
        const int x = area.left + m_canvas.W8() / 3;
        const int right = m_canvas.LeftBoxRight() - m_canvas.W8() / 3;
        // One start time feeds both the date and the clock line, so they can't disagree.
        const std::int64_t start = ReportedStartTime(m_page, m_results);
        const bool fahrenheit = m_page.options.fahrenheit;
        const double celsius = m_info.startTemperature;
        const std::vector<LabelValue> large = {{"Event:", StoredText(m_info.event)},
                                               {"Place:", StoredText(m_info.place)}};
        // The start temperature is held in Celsius and converted for display: 20 gives 20 * 1.8 +
        // 32 = 68 °F.
        const std::vector<LabelValue> small = {
            {"Log Date:", EnglishDate(start)},
            {"Log Time:", EnglishClockTime(start)},
            {"Filename:", FileNameOf(m_page.log.Path())},
            {"Log Duration:", FormatLogDuration(m_results.duration)},
            {"Start Temperature:", fahrenheit ? FormatText("%.0lf °F", celsius * 1.8 + 32.0)
                                              : FormatText("%.0lf °C", celsius)}};
        // Long values wrap; the box grows with them.
        int extra = 0;
        // Counted before drawing, since LeftBox needs its bottom before any text is placed. x and
        // right must be the ones passed to LargeLine and SmallLines below, or the counted wraps
        // differ from the drawn ones.
        for (const LabelValue& line : large) {
            extra += m_canvas.ExtraLargeLines(x, line.value, right) * l10;
        }
        for (const LabelValue& line : small) {
            extra += m_canvas.ExtraSmallLines(x, line.value, right) * l8;
        }
        // The factors 5 and 2 are the sizes of `small` and `large`; a new entry in either list
        // needs its factor raised. With l10 = 80, l8 = 64 and no wrapped value the bottom is y + 5
        // + 320 + 160 = y + 485.
        const int bottom = y + l10 / 16 + 5 * l8 + 2 * l10 + extra;
        m_canvas.LeftBox(y - l10 / 16, bottom);
        for (const LabelValue& line : large) {
            y = m_canvas.LargeLine(x, y, line.label, line.value, right);
        }
        m_canvas.SmallLines(x, y, small, right);
        return bottom;
    }

    // Returns the y of the last equipment line.
    int DrawEquipment()
    {
        const PixelRect& area = m_canvas.Area();
        const int x = area.left + m_canvas.Half();
        int y = HeadingAt(x, area.top, "Measurement Equipment:");
        std::vector<LabelValue> lines = {{"Selected Filter:", Weighting() + "-Weighting"},
                                         {"Time Weighting:", TimeWeightingName(m_header)}};
        // Appended after the two fixed lines; the strings are moved because the returned list is
        // not read again.
        for (LabelValue& line : EquipmentLineList(m_header, m_info, kEnglishEquipmentWords)) {
            lines.push_back(std::move(line));
        }
        return m_canvas.SmallLines(x, y, lines, area.right);
    }

    // Returns the y below the last line.
    int DrawResults(int top)
    {
        const PixelRect& area = m_canvas.Area();
        const int l10 = m_canvas.L10();
        int y = HeadingAt(area.left, top, "Results:");
        // The number of large lines in the box, which must match the LargeLine calls below. With a
        // peak and l10 = 80 the box runs from y - 5 to y + 245.
        const int k = HasPeak() ? 3 : 2;
        m_canvas.LeftBox(y - l10 / 16, y + l10 / 16 + k * l10);
        int x = area.left + m_canvas.W8() / 3;
        int right = m_canvas.LeftBoxRight() - m_canvas.W8() / 3;
        // Kept in a named string so that the pointers from c_str() stay valid in the calls below.
        const std::string w = Weighting();
        const char f = TimeWeightingLetter(m_header);
        y = m_canvas.LargeLine(x, y, FormatText("Final L%seq:", w.c_str()),
                               FormatText("%.0lf dB", m_results.finalLeq), right);
        y = m_canvas.LargeLine(x, y, FormatText("Max L%s%cmax:", w.c_str(), f),
                               FormatText("%.0lf dB", m_results.highestLmax), right);
        if (HasPeak()) {
            y = m_canvas.LargeLine(
                x, y, "Max LCpeak:", FormatText("%.0lf dB", m_results.highestPeak), right);
        }
        // The small lines leave the box: they start at the column's edge and stop one W8() short
        // of the right column.
        x = area.left;
        right = area.left + m_canvas.Half() - m_canvas.W8();
        // The box ends l10 / 16 below its last line, so a step of l10 / 8 brings the next text
        // clear of its lower edge.
        y += l10 / 8;
        y = m_canvas.SmallLine(x, y, "Measurement Uncertainties:",
                               FormatText("±%.1lf dB", m_header.uncertainty), right);
        y = m_canvas.SmallLine(
            x, y, "Leq Correction:", FormatText("%.1lf dB", m_header.leqCorrection), right);
        // One correction value covers the level and the peak, so the label names both when there
        // is a peak. Both formats take the same two arguments.
        y = m_canvas.SmallLine(
            x, y,
            FormatText(HasPeak() ? "L%s%c/LCpeak Correction:" : "L%s%c Correction:", w.c_str(), f),
            FormatText("%.1lf dB", m_header.levelCorrection), right);
        y = m_canvas.SmallLine(
            x, y, "Leq Warning Threshold:", FormatText("%.0lf dB", m_info.leqWarningLevel), right);
        y = m_canvas.SmallLine(x, y, FormatText("L%s%c Warning Threshold:", w.c_str(), f),
                               FormatText("%.0lf dB", m_info.lmaxWarningLevel), right);
        if (HasPeak()) {
            y = m_canvas.SmallLine(x, y, "LCpeak Warning Threshold:",
                                   FormatText("%.0lf dB", m_info.peakWarningLevel), right);
        }
        return y;
    }

    // Returns the y below the signature line.
    int DrawStatement(int x, int top)
    {
        // The place comes from the log, but the date beside it is the day of printing, not of the
        // measurement.
        const int y = HeadingAt(x, top, "Statement:");
        return m_canvas.StatementColumn(
            x, y,
            {{"National Standard/Guideline:", StatementGuidelineName(m_info.guideline)},
             {"Responsible Company:", StoredText(m_info.company)},
             {"Measurement Engineer:", StoredText(m_info.engineer)}},
            "Address:", m_info.address, m_compact,
            {"Place & Date:", "Signature:", StoredText(m_info.place),
             EnglishDate(std::time(nullptr))});
    }

    ReportCanvas m_canvas;
    ReportPage& m_page;
    // Like the page and the header, held by reference: the object must not outlive the page it
    // prints. Only the results are its own.
    const LogInfoRecord& m_info;
    const LogHeader& m_header;
    ReportResults m_results;
    bool m_compact;
};

}  // namespace

int PrintGenericReport(QPainter& painter, const PixelRect& area, ReportPage& page,
                       const PrintReportLayout& layout)
{
    // An empty log draws nothing and reports no height used; the test comes before the
    // constructor, which would compute results.
    if (page.log.RecordCount() == 0) {
        return area.top;
    }
    return GenericReport(painter, area, page, layout).Draw();
}

}  // namespace quorvant
