// The printed report of the Swedish public-event guideline: what was measured and with what, the
// corrections, the results of the evaluation blocks and the formalities, in Swedish.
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
#include "report/SpInfoEvaluation.h"
#include "report/SpInfoGuideline.h"
#include "report/SwedishTexts.h"

namespace quorvant {

namespace {

// One column of the moving audience's block table holds this many blocks; a second column beside
// it holds as many more, and later blocks are not printed.
constexpr std::size_t kBlocksPerColumn = 18;

// Corrections keep one decimal, while the warning levels go through WholeDecibels.
std::string Decibels(double value)
{
    return FormatText("%.1lf dB", value);
}

std::string WholeDecibels(double value)
{
    return FormatText("%.0lf dB", value);
}

// Draws either the first page or one continuation page. Evaluate must have returned true before
// Draw or DrawContinuation, since both read the blocks it stores. The object keeps references into
// the page and its log, so the page must outlive it.
class SpInfoReport {
public:
    SpInfoReport(QPainter& painter, const PixelRect& area, ReportPage& page,
                 const PrintReportLayout& layout)
        : m_canvas(painter, area, layout.scale, "Mik. kalibreringsdatum:  "),
          m_page(page),
          m_info(ReportSource(page)),
          m_params(m_info.guidelineParams.spInfo),
          m_header(page.log.Header()),
          m_results(ComputeReportResults(page, true)),
          m_compact(layout.compactStatement)
    {
    }

    bool Evaluate()
    {
        // The audience type is stored in the evaluation along with the blocks, and Moving() reads
        // it from there, so the layout always matches the way the blocks were cut.
        return EvaluateSpInfo(m_page.log, m_results, IsMovingAudience(m_params.arrangementType),
                              m_evaluation);
    }

    int Draw()
    {
        const PixelRect& area = m_canvas.Area();
        const int l8 = m_canvas.L8();
        // The left column holds object, corrections and results, the right one equipment and
        // formalities. Each part starts from the y returned by the part above it, so these calls
        // cannot be reordered freely.
        const int lastObjectLine = DrawObject();
        // The returned y is that of the last line itself, so one line height steps past it and
        // another half makes the gap: with L8 = 20 that is 30.
        const int formalitiesTop = DrawEquipment() + (3 * l8) / 2;
        const int lastCorrection =
            DrawCorrections(lastObjectLine + (3 * l8) / 2 + m_canvas.L10() / 8);
        const int leftBottom = DrawResults(lastCorrection + (3 * l8) / 2);
        const int rightBottom = DrawFormalities(area.left + m_canvas.Half(), formalitiesTop);
        // The columns grow independently, so the lower of the two bottoms is where the report
        // ends.
        return std::max(leftBottom, rightBottom);
    }

private:
    bool Moving() const { return m_evaluation.movingAudience; }

    int HeadingAt(int x, int y, const char* text)
    {
        m_canvas.Heading(x, y, text);
        // The text under a heading starts one large line and an eighth further down: 45 below it
        // for L10 = 40.
        return y + m_canvas.L10() + m_canvas.L10() / 8;
    }

    // Returns the y of its last line.
    int DrawObject()
    {
        const PixelRect& area = m_canvas.Area();
        const int l10 = m_canvas.L10();
        const int l8 = m_canvas.L8();
        int y = HeadingAt(area.left, area.top, "Mätobjekt:");
        const int x = area.left + m_canvas.W8() / 3;
        const int right = m_canvas.LeftBoxRight() - m_canvas.W8() / 3;
        const std::int64_t start = ReportedStartTime(m_page, m_results);
        const std::vector<LabelValue> large = {{"Arrangemang:", StoredText(m_info.event)},
                                               {"Plats/Ort:", StoredText(m_info.place)}};
        const std::vector<LabelValue> small = {
            {"Mätdatum:", SwedishDate(start)},
            {"Mätstart:", FormatLogTime(start, false, false, 0)},
            {"Mättid:", FormatLogDuration(m_results.duration)},
            {"Starttemperatur:", FormatText("%.0lf °C", m_info.startTemperature)},
            {"Filnamn:", FileNameOf(m_page.log.Path())}};
        // Long values wrap; the box grows with them.
        int extra = 0;
        // The box is drawn before the text, so the lines that wrapping adds have to be counted
        // first, with the same x and right edge as the drawing below uses.
        for (const LabelValue& line : large) {
            extra += m_canvas.ExtraLargeLines(x, line.value, right) * l10;
        }
        for (const LabelValue& line : small) {
            extra += m_canvas.ExtraSmallLines(x, line.value, right) * l8;
        }
        // The 5 and the 2 are the entry counts of `small` and `large`; a new entry in either list
        // needs the matching factor changed. With L10 = 40, L8 = 32 and no wrapping, the box
        // reaches from y - 2 to y + 242.
        m_canvas.LeftBox(y - l10 / 16, y + l10 / 16 + 5 * l8 + 2 * l10 + extra);
        for (const LabelValue& line : large) {
            y = m_canvas.LargeLine(x, y, line.label, line.value, right);
        }
        return m_canvas.SmallLines(x, y, small, right);
    }

    // Returns the y of its last line.
    int DrawEquipment()
    {
        const PixelRect& area = m_canvas.Area();
        const int x = area.left + m_canvas.Half();
        int y = HeadingAt(x, area.top, "Mätutrustning:");
        std::vector<LabelValue> lines = {
            {"Valt filter:", FormatText("%s-vägning", WeightingLetters(m_header.weighting))},
            {"Tidsvägning:", TimeWeightingName(m_header)}};
        // The strings are moved out of the returned list, which is not used again after the loop.
        for (LabelValue& line : EquipmentLineList(m_header, m_info, kSwedishEquipmentWords)) {
            lines.push_back(std::move(line));
        }
        return m_canvas.SmallLines(x, y, lines, area.right);
    }

    // Returns the y of its last line.
    int DrawCorrections(int top)
    {
        const PixelRect& area = m_canvas.Area();
        const int x = area.left;
        // Stops one W8 short of the middle, where the right column begins.
        const int right = area.left + m_canvas.Half() - m_canvas.W8();
        const std::int32_t arrangement = m_params.arrangementType;
        int y = HeadingAt(x, top, "Korrektioner:");
        y = m_canvas.SmallLine(x, y, "Mikrofon K1:", Decibels(m_params.k1), right);
        // K3 is printed for a moving audience only; for the seated types SpInfoK3 gives 0. K5
        // appears in both cases, under a different label.
        if (Moving()) {
            y = m_canvas.SmallLine(
                x, y, "Vistelse K3:",
                Decibels(SpInfoK3(arrangement, m_params.k3Position1, m_params.k3Position2)), right);
            y = m_canvas.SmallLine(
                x, y,
                "Position K5:", Decibels(SpInfoK5(m_params.referenceLevel, m_params.measuredLevel)),
                right);
            // The test uses the unrounded K5: 5.04 prints as "5.0 dB" and still brings the
            // warning, while exactly 5 does not. The extra line pushes down everything below it,
            // the results included.
            if (SpInfoK5Warning(arrangement, m_params.referenceLevel, m_params.measuredLevel)) {
                m_canvas.SmallText(x, y, "Varning! K5 är större än 5dB.", true);
                y += m_canvas.L8();
            }
        } else {
            y = m_canvas.SmallLine(
                x, y,
                "Avstånd K5:", Decibels(SpInfoK5(m_params.referenceLevel, m_params.measuredLevel)),
                right);
        }
        // Both totals are the corrections stored in the log header; they are not summed from the K
        // lines printed above.
        y = m_canvas.SmallLine(x, y, "Tot. LAeq korrektion:", Decibels(m_header.leqCorrection),
                               right);
        y = m_canvas.SmallLine(x, y, "Tot. LAFmax korrektion:", Decibels(m_header.levelCorrection),
                               right);
        y += m_canvas.L8();
        y = m_canvas.SmallLine(x, y, "Leq varningsnivå:", WholeDecibels(m_info.leqWarningLevel),
                               right);
        // SmallLine returns the y of the following line, so the position of the last one is kept
        // before it is drawn. Draw adds its own step and gap to this value.
        const int last = y;
        // The label follows the log's weightings: A with Fast reads "LAF varningsnivå:".
        m_canvas.SmallLine(x, y,
                           FormatText("L%s%c varningsnivå:", WeightingLetters(m_header.weighting),
                                      TimeWeightingLetter(m_header)),
                           WholeDecibels(m_info.lmaxWarningLevel), right);
        return last;
    }

    std::string Result(double level) const
    {
        // A level of 98.4 with an uncertainty of 3.06 reads "98 dB ±3.1 dB MO".
        return FormatText(kSpInfoResultFormat, level, m_header.uncertainty);
    }

    // Returns the y below the block table.
    int DrawResults(int top)
    {
        const PixelRect& area = m_canvas.Area();
        const int l10 = m_canvas.L10();
        const int l8 = m_canvas.L8();
        int y = HeadingAt(area.left, top, "Resultat:");
        const int x = area.left + m_canvas.W8() / 3;
        const int right = m_canvas.LeftBoxRight() - m_canvas.W8() / 3;
        // The number of large lines above the table: three for a moving audience, two for a seated
        // one. It must agree with the LargeLine calls below, because the box and the room for rows
        // are worked out from it.
        const int k = Moving() ? 3 : 2;
        // The table gets what room the page leaves: header, rows, and half a line above and below.
        const int tableTop = y + k * l10 + l8 / 2;
        // With the bottom at 1000, tableTop at 600 and L8 = 20, (400 - 40) / 20 leaves 18 rows.
        // The lower bound of 0 must come before the cast, since a negative number would turn into
        // a huge unsigned one.
        const std::size_t rowsThatFit =
            static_cast<std::size_t>(std::max(0, (area.bottom - tableTop - 2 * l8) / l8));
        const std::size_t rows = Moving() ? MovingRows(rowsThatFit) : SeatedRows(rowsThatFit);
        // Only the seated table can go on to further pages, so only it records its total and drawn
        // rows; for a moving audience m_rows stays as it was initialised.
        if (!Moving()) {
            m_rows = {m_evaluation.segments.size(), rows};
        }
        // The two lines beyond the rows are the table header and the half lines above and below
        // the table.
        m_canvas.LeftBox(y - l10 / 16, y + l10 / 16 + static_cast<int>(rows + 2) * l8 + k * l10);
        if (Moving()) {
            const std::size_t loudest = LoudestSegment(m_evaluation);
            // LoudestSegment returns the block count when there is no block. The pointer is then
            // null, and each use of it below is guarded by `found`.
            const bool found = loudest < m_evaluation.segments.size();
            const SpInfoSegment* segment = found ? &m_evaluation.segments[loudest] : nullptr;
            y = m_canvas.LargeLine(
                x, y, "Klockslag:",
                found ? ClockSpan(segment->start, segment->end) : kSpInfoTooLittleData, right);
            y = m_canvas.LargeLine(
                x, y, "LAeq,15min:", found ? Result(segment->laeq) : kSpInfoTooLittleData, right);
            // This is the maximum inside the block with the greatest LAeq; another block may hold
            // a higher one, which shows in the table only.
            y = m_canvas.LargeLine(
                x, y, "LAFmax:", found ? Result(segment->lafMax) : kSpInfoTooLittleData, right);
            return DrawMovingTable(x, y + l8 / 2, rows);
        }
        // A seated audience gets the figures of the whole range from m_results, not those of a
        // single block.
        y = m_canvas.LargeLine(x, y, "LAeq,ARR:", Result(m_results.finalLeq), right);
        y = m_canvas.LargeLine(x, y, "LAFmax:", Result(m_results.highestLmax), right);
        return DrawSeatedTable(x, y + l8 / 2, 0, rows);
    }

public:
    // A further page: "Resultat (forts.):" and, in a box, the seated table's rows after those
    // drawn so far, as many as the area holds (one at least, so that the pages come to an end).
    int DrawContinuation(ReportTableRows& rows)
    {
        const PixelRect& area = m_canvas.Area();
        const int l10 = m_canvas.L10();
        const int l8 = m_canvas.L8();
        const std::size_t total = m_evaluation.segments.size();
        // Limits the start to the block count, so that total - first cannot wrap below zero.
        const std::size_t first = std::min(rows.drawn, total);
        const int y = HeadingAt(area.left, area.top, "Resultat (forts.):");
        const int tableTop = y + l8 / 2;
        const std::size_t fit =
            static_cast<std::size_t>(std::max(1, (area.bottom - tableTop - 2 * l8) / l8));
        const std::size_t count = std::min(total - first, fit);
        m_canvas.LeftBox(y - l10 / 16, y + l10 / 16 + static_cast<int>(count + 2) * l8);
        const int bottom = DrawSeatedTable(area.left + m_canvas.W8() / 3, tableTop, first, count);
        // Tells the caller how far the table has come. With 30 blocks, 12 drawn before and room
        // for 10, this page leaves drawn at 22 and the next one prints the last 8.
        rows = {total, first + count};
        return bottom;
    }

    const ReportTableRows& Rows() const { return m_rows; }

private:
    std::size_t MovingRows(std::size_t rowsThatFit) const
    {
        // This is the height of one column, not the number of blocks shown. For 25 blocks and room
        // for 20 rows it gives 18, and DrawMovingTable puts the other 7 in a second column.
        return std::min({m_evaluation.segments.size(), kBlocksPerColumn, rowsThatFit});
    }

    std::size_t SeatedRows(std::size_t rowsThatFit) const
    {
        // Blocks that do not fit are left to DrawContinuation.
        return std::min(m_evaluation.segments.size(), rowsThatFit);
    }

    // Header cells placed one after the other, each as wide as its header or as the widest text
    // of its column (`widest`), whichever is wider, and two blanks; returns where each starts.
    std::vector<int> HeaderRow(int x, int y, const std::vector<std::string>& headers,
                               const std::vector<std::string>& widest)
    {
        const int gap = m_canvas.SmallWidth("  ", false);
        std::vector<int> starts;
        for (std::size_t i = 0; i < headers.size(); ++i) {
            starts.push_back(x);
            m_canvas.SmallText(x, y, headers[i], true);
            // A header ending in a blank brings its own spacing, so the gap is added only to the
            // others. The widest cell text always gets it. `widest` needs an entry for each
            // header.
            const bool spaced = !headers[i].empty() && headers[i].back() == ' ';
            x += std::max(m_canvas.SmallWidth(headers[i], true) + (spaced ? 0 : gap),
                          m_canvas.SmallWidth(widest[i], false) + gap);
        }
        // One entry more than there are headers: the x after the last column, where
        // DrawMovingTable starts its second set of columns.
        starts.push_back(x);
        return starts;
    }

    int DrawMovingTable(int x, int y, std::size_t rowsPerColumn)
    {
        static const std::vector<std::string> kWidest = {"00:00-00:00", "100", "100"};
        const std::vector<SpInfoSegment>& blocks = m_evaluation.segments;
        // Two sets of columns share the width, which is why their headers are shorter than those
        // of a single set.
        const bool twoColumns = blocks.size() > rowsPerColumn;
        std::vector<std::vector<int>> columns;
        if (twoColumns) {
            columns.push_back(HeaderRow(x, y, {"Klockslag    ", "Leq15m  ", "Lmax  "}, kWidest));
            columns.push_back(
                HeaderRow(columns[0].back(), y, {"Klockslag  ", "Leq15m", "Lmax"}, kWidest));
        } else {
            columns.push_back(
                HeaderRow(x, y, {"Klockslag    ", "LAeq,15min  ", "LAFmax"}, kWidest));
        }
        const int l8 = m_canvas.L8();
        // With no room for rows this is 0, so the loop never divides by a rowsPerColumn of 0.
        const std::size_t shown = std::min(blocks.size(), rowsPerColumn * columns.size());
        for (std::size_t i = 0; i < shown; ++i) {
            // With 18 rows per column, block index 20 lands in the second column at row index 2;
            // the added 1 skips the header line.
            const std::vector<int>& cells = columns[i / rowsPerColumn];
            const int rowY = y + static_cast<int>(i % rowsPerColumn + 1) * l8;
            const SpInfoSegment& block = blocks[i];
            // The end is the last second inside the block, so one second more gives the full clock
            // time, 10:15 instead of 10:14. The dash has no blanks here, unlike in ClockSpan,
            // matching the width text in kWidest.
            m_canvas.SmallText(cells[0], rowY,
                               ClockMinutes(block.start) + "-" + ClockMinutes(block.end + 1),
                               false);
            m_canvas.SmallText(cells[1], rowY, FormatText("%3.0lf", block.laeq), false);
            m_canvas.SmallText(cells[2], rowY, FormatText("%3.0lf", block.lafMax), false);
        }
        return y + static_cast<int>(rowsPerColumn + 1) * l8;
    }

    // The header and the blocks `first` .. `first + count` under it.
    int DrawSeatedTable(int x, int y, std::size_t first, std::size_t count)
    {
        const std::vector<int> cells =
            HeaderRow(x, y, {"Klockslag      ", "T,min  ", "LAeq,T  ", "LAFmax"},
                      {"00:00 - 00:00", "60", "100", "100"});
        const int l8 = m_canvas.L8();
        const std::vector<SpInfoSegment>& blocks = m_evaluation.segments;
        // The second condition keeps the index inside the list even if `count` asks for more than
        // is left.
        for (std::size_t i = 0; i < count && first + i < blocks.size(); ++i) {
            const int rowY = y + static_cast<int>(i + 1) * l8;
            const SpInfoSegment& block = blocks[first + i];
            m_canvas.SmallText(cells[0], rowY, ClockSpan(block.start, block.end), false);
            // A shorter last block shows its real length here, such as 24, while the LAeq beside
            // it is already scaled to 60 minutes.
            m_canvas.SmallText(cells[1], rowY, FormatText("%2u", block.minutes), false);
            m_canvas.SmallText(cells[2], rowY, FormatText("%3.0lf", block.laeq), false);
            m_canvas.SmallText(cells[3], rowY, FormatText("%3.0lf", block.lafMax), false);
        }
        return y + static_cast<int>(count + 1) * l8;
    }

    // Returns the y below the signature line.
    int DrawFormalities(int x, int top)
    {
        const int y = HeadingAt(x, top, "Formalia:");
        // The date beside the signature is the day of printing; the day of the measurement stands
        // in the object box.
        return m_canvas.StatementColumn(
            x, y,
            {{"Mätmetod:", "SP-INFO 2004:45, Reviderad 2007"},
             {"Mätande organisation:", StoredText(m_info.company)},
             {"Mättekniker:", StoredText(m_info.engineer)}},
            "Adress:", m_info.address, m_compact,
            {"Plats/Ort & Datum:", "Signatur:", StoredText(m_info.place),
             SwedishDate(std::time(nullptr))});
    }

    // Members are initialised in the order of declaration: m_params refers into m_info and must
    // stay after it.
    ReportCanvas m_canvas;
    ReportPage& m_page;
    const LogInfoRecord& m_info;
    const SpInfoParams& m_params;
    const LogHeader& m_header;
    ReportResults m_results;
    SpInfoEvaluation m_evaluation;
    bool m_compact;
    ReportTableRows m_rows;
};

}  // namespace

int PrintSpInfoReport(QPainter& painter, const PixelRect& area, ReportPage& page,
                      const PrintReportLayout& layout, ReportTableRows* rows)
{
    // Without records, or when the evaluation fails, nothing is drawn: the returned y is the top
    // of the area and `rows` keeps the caller's values.
    if (page.log.RecordCount() == 0) {
        return area.top;
    }
    SpInfoReport report(painter, area, page, layout);
    if (!report.Evaluate()) {
        return area.top;
    }
    const int bottom = report.Draw();
    if (rows != nullptr) {
        *rows = report.Rows();
    }
    return bottom;
}

int PrintSpInfoContinuation(QPainter& painter, const PixelRect& area, ReportPage& page,
                            const PrintReportLayout& layout, ReportTableRows& rows)
{
    // Each page builds its own report and evaluates the log again; only `rows` carries the
    // progress from one page to the next.
    SpInfoReport report(painter, area, page, layout);
    if (page.log.RecordCount() == 0 || !report.Evaluate()) {
        // Marks all rows as drawn, so that a caller looping until drawn reaches total comes to an
        // end.
        rows.drawn = rows.total;
        return area.top;
    }
    return report.DrawContinuation(rows);
}

}  // namespace quorvant
