#pragma once

#include "report/IPrintLog.h"

namespace quorvant {

struct ReportPage;

// The text export of the British guideline: periodic and session LAeq per row, period markers.
// Its printed report is the Generic one.
class CPrintLogBritish1 : public IPrintLog {
public:
    explicit CPrintLogBritish1(ReportPage& page) : m_page(page) {}

    bool ExportText(std::ostream& out, bool zoomOnly, std::uint32_t reportInterval,
                    bool tabSeparated) override;

private:
    ReportPage& m_page;
};

}  // namespace quorvant
