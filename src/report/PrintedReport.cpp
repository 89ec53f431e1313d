/*
 * Sends a page's report and its continuations to the drawing code of the log's guideline, with
 * `rows` carrying the table's progress between calls.
 */
#include "report/PrintedReport.h"

#include "leq/LogInfoRecord.h"
#include "report/ReportPage.h"

namespace quorvant {

int PrintReport(QPainter& painter, const PixelRect& area, ReportPage& page,
                const PrintReportLayout& layout, ReportTableRows* rows)
{
    // The Generic report never sees `rows`; 0 of 0 already counts as complete.
    if (rows != nullptr) {
        *rows = {};
    }
    return ReportSource(page).guideline == kGuidelineSpInfo
               ? PrintSpInfoReport(painter, area, page, layout, rows)
               : PrintGenericReport(painter, area, page, layout);
}

int PrintReportContinuation(QPainter& painter, const PixelRect& area, ReportPage& page,
                            const PrintReportLayout& layout, ReportTableRows& rows)
{
    if (rows.Complete() || ReportSource(page).guideline != kGuidelineSpInfo) {
        // Marking the rows complete lets a caller that loops until then stop.
        rows.drawn = rows.total;
        return area.top;
    }
    return PrintSpInfoContinuation(painter, area, page, layout, rows);
}

}  // namespace quorvant
