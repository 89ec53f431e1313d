#pragma once

#include <QPageLayout>
#include <QRect>
#include <QString>

#include "report/PrintedReport.h"

class QPagedPaintDevice;
class QPainter;

namespace quorvant {

class CLogFrame;
struct LimitProfile;

// Resolution of the PDF reports: fine enough for print, and the graph's curves are reduced per
// device pixel, so a finer one only makes the file larger.
inline constexpr int kPdfResolution = 300;

// What of a printed page's parts that may run over onto further pages was drawn so far: the rows
// of a long report table and the lines of the seal and coverage block.
struct PrintedPageProgress {
    ReportTableRows rows;
    std::size_t evidenceDrawn = 0;
    std::size_t evidenceTotal = 0;

    bool Complete() const { return rows.Complete() && evidenceDrawn >= evidenceTotal; }
    std::size_t Drawn() const { return rows.drawn + evidenceDrawn; }
};

// One printed page of the log page: the title line with the log's start, the graph in printing
// mode, the report of the log's guideline, the printout comment, the seal and coverage block and
// the footer. `paper` is the whole sheet in the painter's device pixels; the margins are an inch
// at the binding edge (left in portrait, top in landscape) and a quarter inch elsewhere. The report
// states the zoomed range when the page is zoomed. Whatever the device (printer, preview, PDF,
// image), this draws it. Returns what of a report table or a seal and coverage block too long for
// the page was drawn.
PrintedPageProgress DrawPrintedPage(QPainter& painter, const QRect& paper, CLogFrame& frame,
                                    const QString& comment);
// A further page for the rest: the title line, as many of the table's rows and then of the
// block's lines as fit (counted into `progress`) and the footer.
void DrawContinuationPage(QPainter& painter, const QRect& paper, CLogFrame& frame,
                          PrintedPageProgress& progress);

// Gives the page the compliance box of `profile`, the profile judged over the frame's whole log
// whatever part of it the page shows, in Swedish for SP-INFO logs; with no profile (null or
// without rules) the page has none.
void SetComplianceBox(CLogFrame& frame, const LimitProfile* profile);

// The page on a printer or PDF writer, on its whole sheet whatever its margins, and the further
// pages a long report table needs. False when painting on the device cannot start.
bool PaintPrintedPage(QPagedPaintDevice& device, CLogFrame& frame, const QString& comment);

// The page as a vector PDF (selectable text) of the given paper size and orientation. The file
// at `path` is replaced only by a complete PDF: it is written beside it and renamed over it at
// the end; on failure `path` is as it was.
bool WritePdfReport(const QString& path, const QPageLayout& layout, CLogFrame& frame,
                    const QString& comment);

}  // namespace quorvant
