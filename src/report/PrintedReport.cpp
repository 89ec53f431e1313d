#include "report/PrintedReport.h"

#include "leq/LogInfoRecord.h"
#include "report/ReportPage.h"

namespace quorvant {

int PrintReport(QPainter& painter, const PixelRect& area, ReportPage& page,
                const PrintReportLayout& layout)
{
    return ReportSource(page).guideline == kGuidelineSpInfo
               ? PrintSpInfoReport(painter, area, page, layout)
               : PrintGenericReport(painter, area, page, layout);
}

}  // namespace quorvant
