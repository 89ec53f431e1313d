#pragma once

#include "report/IPrintLog.h"

namespace quorvant {

struct ReportPage;

// The text export of the British Industrial guideline: the British export plus, for octave logs,
// the band Leq of the visible span and per-row band session and period Leq columns.
class CPrintLogBritishIndustrial : public IPrintLog {
public:
    explicit CPrintLogBritishIndustrial(ReportPage& page) : m_page(page) {}

    bool ExportText(std::ostream& out, bool zoomOnly, std::uint32_t reportInterval,
                    bool tabSeparated) override;

private:
    ReportPage& m_page;
};

}  // namespace quorvant
