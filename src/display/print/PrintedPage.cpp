#include "display/print/PrintedPage.h"

#include <QFontMetrics>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include "core/CMutex.h"
#include "display/graph/CLogFrame.h"
#include "display/graph/LogFrameText.h"
#include "leq/CLeqData.h"
#include "leq/LogInfoRecord.h"
#include "limits/CProfileEvaluator.h"
#include "limits/ComplianceText.h"
#include "report/PixelRect.h"
#include "report/ReportFont.h"
#include "report/ReportPage.h"
#include "report/WrappedText.h"

namespace quorvant {

namespace {

// A comment line longer than this is cut, as a line of the comment dialog would be.
constexpr int kCommentLineLimit = 255;

struct PageWords {
    QString title;
    QString started;  // with the start time for "%1"
    QString comment;
};

PageWords WordsFor(std::int32_t guideline)
{
    if (guideline == kGuidelineSpInfo) {
        return {QStringLiteral("SPL/Leq Logg"), QStringLiteral("Mätdatum: %1"),
                QStringLiteral("Kommentar:")};
    }
    return {QStringLiteral("SPL/Leq Log"), QStringLiteral("Log Started: %1"),
            QStringLiteral("Comment:")};
}

// The sheet less the margins: an inch where the sheet is bound, a quarter inch elsewhere.
PixelRect PageArea(const QRect& paper, int dpiX, int dpiY)
{
    const bool landscape = paper.width() > paper.height();
    const int quarterX = dpiX / 4;
    const int quarterY = dpiY / 4;
    return {paper.left() + (landscape ? quarterX : dpiX),
            paper.top() + (landscape ? dpiY : quarterY), paper.left() + paper.width() - quarterX,
            paper.top() + paper.height() - quarterY};
}

void DrawRule(QPainter& painter, int left, int right, int y)
{
    painter.fillRect(QRect(left, y, right - left, 2), Qt::black);
}

void DrawTextAt(QPainter& painter, int x, int y, const QString& text, const QFont& font)
{
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(x, y + QFontMetrics(font).ascent(), text);
}

// The title line and the rule under it; returns the y below.
int DrawTitle(QPainter& painter, const PixelRect& area, const FontScale& scale,
              const PageWords& words, CLogFrame& frame, std::int32_t guideline)
{
    const QFont font = ReportFont(14, true, scale);
    const QFontMetrics metrics(font);
    DrawTextAt(painter, area.left, area.top, words.title, font);
    std::int64_t start = frame.Page().log.Header().startTime;
    start -= start % 5;
    const QString started = words.started.arg(
        QString::fromStdString(FormatLogDateTimeText(start, true, true, guideline)));
    DrawTextAt(painter, area.right - metrics.horizontalAdvance(started), area.top, started, font);
    const int ruleY = area.top + metrics.height() + metrics.height() / 8;
    DrawRule(painter, area.left, area.right, ruleY);
    return ruleY + 2 + metrics.height() / 4;
}

// The comment's lines as they fit the width: tabs as blanks, each line cut to the dialog's limit,
// long lines wrapped at word boundaries so that nothing runs off the sheet.
QStringList WrappedCommentLines(const QString& comment, const QFont& font, int width)
{
    QString text = comment;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    QStringList lines;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        lines.append(WrappedLines(line.left(kCommentLineLimit), font, width));
    }
    return lines;
}

// A headed block of text under the report (the compliance box, the comment), as many lines as
// fit above `limit`; returns the y below it.
int DrawTextBlock(QPainter& painter, const PixelRect& area, int top, int limit,
                  const FontScale& scale, const QString& heading, const QString& comment)
{
    if (comment.isEmpty()) {
        return top;
    }
    const QFont headingFont = ReportFont(10, true, scale);
    const QFont textFont = ReportFont(8, false, scale);
    const int headingHeight = QFontMetrics(headingFont).height();
    const int lineHeight = QFontMetrics(textFont).height();
    int y = top + lineHeight;
    if (y + headingHeight > limit) {
        return top;
    }
    DrawTextAt(painter, area.left, y, heading, headingFont);
    y += headingHeight;
    for (const QString& line : WrappedCommentLines(comment, textFont, area.Width())) {
        if (y + lineHeight > limit) {
            break;
        }
        DrawTextAt(painter, area.left, y, line.trimmed().isEmpty() ? QString() : line, textFont);
        y += lineHeight;
    }
    return y;
}

// The seal and coverage block's lines from `drawn` on, as many as fit whole above `limit` (a
// long one wrapped), under its heading; counts them into `drawn` and returns the y below them.
int DrawEvidenceLines(QPainter& painter, const PixelRect& area, int top, int limit,
                      const FontScale& scale, const std::vector<std::string>& lines,
                      std::size_t& drawn)
{
    if (drawn >= lines.size()) {
        return top;
    }
    const QFont headingFont = ReportFont(10, true, scale);
    const QFont textFont = ReportFont(8, false, scale);
    const int headingHeight = QFontMetrics(headingFont).height();
    const int lineHeight = QFontMetrics(textFont).height();
    int y = top + lineHeight;
    if (y + headingHeight + lineHeight > limit) {
        return top;
    }
    DrawTextAt(painter, area.left, y, QStringLiteral("Seal and Coverage:"), headingFont);
    y += headingHeight;
    for (; drawn < lines.size(); ++drawn) {
        const QStringList pieces =
            WrappedLines(QString::fromStdString(lines[drawn]), textFont, area.Width());
        if (y + static_cast<int>(pieces.size()) * lineHeight > limit) {
            break;
        }
        for (const QString& piece : pieces) {
            DrawTextAt(painter, area.left, y, piece, textFont);
            y += lineHeight;
        }
    }
    return y;
}

// The compliance box's lines as one text, for DrawTextBlock.
QString ComplianceText(const ReportOptions& options)
{
    QStringList lines;
    for (const std::string& line : options.complianceLines) {
        lines.append(QString::fromStdString(line));
    }
    return lines.join(QLatin1Char('\n'));
}

// The rule and the product name at the foot of the area; returns how far down the page may be
// written above it.
int DrawFooter(QPainter& painter, const PixelRect& area, const FontScale& scale)
{
    const QFont font = ReportFont(5, true, scale);
    const int height = QFontMetrics(font).height();
    const int textTop = area.bottom - height - 1;  // antialiased glyph edges stay inside
    const int ruleY = textTop - 2 - height / 4;
    DrawRule(painter, area.left, area.right, ruleY);
    DrawTextAt(painter, area.left, textTop, QStringLiteral("Quorvant"), font);
    return ruleY - height / 2;
}

}  // namespace

namespace {

struct PageFrame {
    FontScale scale;
    std::int32_t guideline;
    PageWords words;
    PixelRect area;
    int dpiY;
};

PageFrame FrameOfPage(const QPainter& painter, const QRect& paper, CLogFrame& frame)
{
    const QPaintDevice* device = painter.device();
    const int dpiX = device != nullptr && device->logicalDpiX() > 0 ? device->logicalDpiX() : 96;
    const int dpiY = device != nullptr && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    // The page is laid out at the device's resolution; a print preview shows that very page
    // scaled, so it needs no font scale of its own.
    const std::int32_t guideline = ReportSource(frame.Page()).guideline;
    return {FontScale{dpiY, true, false}, guideline, WordsFor(guideline),
            PageArea(paper, dpiX, dpiY), dpiY};
}

}  // namespace

void SetComplianceBox(CLogFrame& frame, const LimitProfile* profile)
{
    ReportOptions& options = frame.Page().options;
    options.complianceHeading.clear();
    options.complianceLines.clear();
    if (profile == nullptr || profile->rules.empty()) {
        return;
    }
    const bool swedish = ReportSource(frame.Page()).guideline == kGuidelineSpInfo;
    CMutexLocker lock(frame.LogLock());
    const CProfileEvaluator evaluation = CProfileEvaluator::Evaluate(*profile, frame.Log());
    options.complianceHeading = ComplianceHeading(*profile, swedish);
    options.complianceLines = ComplianceLines(evaluation, swedish);
}

PrintedPageProgress DrawPrintedPage(QPainter& painter, const QRect& paper, CLogFrame& frame,
                                    const QString& comment)
{
    const PageFrame page = FrameOfPage(painter, paper, frame);
    const PixelRect& area = page.area;
    painter.save();
    painter.fillRect(paper, Qt::white);
    const int graphTop = DrawTitle(painter, area, page.scale, page.words, frame, page.guideline);
    const bool landscape = area.Width() > area.Height();
    const int graphHeight = landscape ? area.Width() * 3 / 12 : area.Width() * 3 / 5;
    frame.Draw(painter, {area.left, graphTop, area.right, graphTop + graphHeight}, true, false);
    const int writable = DrawFooter(painter, area, page.scale);
    const int reportTop = graphTop + graphHeight + page.dpiY / 7;
    int reportBottom = reportTop;
    PrintedPageProgress progress;
    frame.PrintLogReport(painter, {area.left, reportTop, area.right, writable}, reportBottom,
                         landscape, true, false, &progress.rows);
    const ReportOptions& options = frame.Page().options;
    if (!options.complianceHeading.empty()) {
        reportBottom = DrawTextBlock(painter, area, reportBottom, writable, page.scale,
                                     QString::fromStdString(options.complianceHeading),
                                     ComplianceText(options));
    }
    reportBottom = DrawTextBlock(painter, area, reportBottom, writable, page.scale,
                                 page.words.comment, comment);
    progress.evidenceTotal = options.evidenceLines.size();
    if (progress.rows.Complete()) {
        DrawEvidenceLines(painter, area, reportBottom, writable, page.scale, options.evidenceLines,
                          progress.evidenceDrawn);
    }
    painter.restore();
    return progress;
}

void DrawContinuationPage(QPainter& painter, const QRect& paper, CLogFrame& frame,
                          PrintedPageProgress& progress)
{
    const PageFrame page = FrameOfPage(painter, paper, frame);
    const PixelRect& area = page.area;
    painter.save();
    painter.fillRect(paper, Qt::white);
    const int top = DrawTitle(painter, area, page.scale, page.words, frame, page.guideline);
    const int writable = DrawFooter(painter, area, page.scale);
    int bottom = top;
    if (!progress.rows.Complete()) {
        frame.PrintLogReportContinuation(painter, {area.left, top, area.right, writable}, bottom,
                                         progress.rows);
    }
    if (progress.rows.Complete()) {
        DrawEvidenceLines(painter, area, bottom, writable, page.scale,
                          frame.Page().options.evidenceLines, progress.evidenceDrawn);
    }
    painter.restore();
}

bool PaintPrintedPage(QPagedPaintDevice& device, CLogFrame& frame, const QString& comment)
{
    QPainter painter;
    if (!painter.begin(&device)) {
        return false;
    }
    const int dpi = device.logicalDpiX();
    const QPageLayout layout = device.pageLayout();
    // Painting starts at the printable area's corner; the sheet begins before it.
    const QRect paintRect = layout.paintRectPixels(dpi);
    const QRect paper = layout.fullRectPixels(dpi).translated(-paintRect.topLeft());
    PrintedPageProgress progress = DrawPrintedPage(painter, paper, frame, comment);
    bool painted = true;
    while (!progress.Complete() && painted) {
        const std::size_t before = progress.Drawn();
        painted = device.newPage();
        if (painted) {
            DrawContinuationPage(painter, paper, frame, progress);
        }
        if (progress.Drawn() == before) {
            break;  // nothing more fits on a page: never an endless run of pages
        }
    }
    return painter.end() && painted;
}

bool WritePdfReport(const QString& path, const QPageLayout& layout, CLogFrame& frame,
                    const QString& comment)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    {
        QPdfWriter writer(&file);
        writer.setResolution(kPdfResolution);
        writer.setCreator(QStringLiteral("Quorvant"));
        writer.setTitle(WordsFor(ReportSource(frame.Page()).guideline).title);
        QPageLayout sheet(layout.pageSize(), layout.orientation(), QMarginsF());
        if (!writer.setPageLayout(sheet) || !PaintPrintedPage(writer, frame, comment)) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}

}  // namespace quorvant
