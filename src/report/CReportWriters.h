#pragma once

#include <cstdint>

#include "report/CPrintLogBritish1.h"
#include "report/CPrintLogBritishIndustrial.h"
#include "report/CPrintLogGeneric.h"
#include "report/CPrintLogSPINFO2.h"

namespace quorvant {

struct ReportPage;

// The four report writers of one log page, and the rule that picks one by guideline id.
class CReportWriters {
public:
    explicit CReportWriters(ReportPage& page)
        : m_generic(page), m_british(page), m_spInfo(page), m_britishIndustrial(page), m_page(page)
    {
    }

    // The writer of the text export for a guideline id; any id without a writer of its own
    // gets the Generic one.
    IPrintLog& ForExport(std::int32_t guideline);
    // The writer for the page's report source.
    IPrintLog& ForExport();

private:
    CPrintLogGeneric m_generic;
    CPrintLogBritish1 m_british;
    CPrintLogSPINFO2 m_spInfo;
    CPrintLogBritishIndustrial m_britishIndustrial;
    ReportPage& m_page;
};

}  // namespace quorvant
