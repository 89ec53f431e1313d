/*
 * Chooses by one shared test which information record a report reads, so both functions agree.
 */
#include "report/ReportPage.h"

#include "leq/CLeqData.h"

namespace quorvant {

bool ReportsLogInfo(const ReportPage& page)
{
    return !page.live && page.log.RecordCount() > 0;
}

const LogInfoRecord& ReportSource(const ReportPage& page)
{
    return ReportsLogInfo(page) ? page.log.LogInfo() : page.log.CurrentInfo();
}

}  // namespace quorvant
