/*
 * Maps a guideline id, given by the caller or read from the page's report source, to one of the
 * writers held as members; the returned reference lasts as long as this object.
 */
#include "report/CReportWriters.h"

#include "leq/LogInfoRecord.h"
#include "report/ReportPage.h"

namespace quorvant {

IPrintLog& CReportWriters::ForExport(std::int32_t guideline)
{
    switch (guideline) {
        case kGuidelineBritish:
            return m_british;
        case kGuidelineSpInfo:
            return m_spInfo;
        case kGuidelineBritishIndustrial:
            return m_britishIndustrial;
        default:
            return m_generic;
    }
}

IPrintLog& CReportWriters::ForExport()
{
    return ForExport(ReportSource(m_page).guideline);
}

}  // namespace quorvant
