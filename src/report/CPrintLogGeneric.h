#pragma once

#include "report/IPrintLog.h"

namespace quorvant {

struct ReportPage;

// The report of a log made under no particular guideline (and of any unknown guideline id).
class CPrintLogGeneric : public IPrintLog {
public:
    explicit CPrintLogGeneric(ReportPage& page) : m_page(page) {}

    bool ExportText(std::ostream& out, bool zoomOnly, std::uint32_t reportInterval,
                    bool tabSeparated) override;

private:
    ReportPage& m_page;
};

}  // namespace quorvant
