#pragma once

#include "report/IPrintLog.h"

namespace quorvant {

class CTextExportWriter;
struct ReportPage;
struct ReportResults;
struct SpInfoEvaluation;

// The Swedish public-event guideline: the log evaluated in 15-minute blocks of the clock (moving
// audience) or 60-minute blocks (seated audience), with its corrections, in Swedish.
class CPrintLogSPINFO2 : public IPrintLog {
public:
    explicit CPrintLogSPINFO2(ReportPage& page) : m_page(page) {}

    bool ExportText(std::ostream& out, bool zoomOnly, std::uint32_t reportInterval,
                    bool tabSeparated) override;

private:
    void WriteIdentity(CTextExportWriter& writer, const ReportResults& results) const;
    void WriteCorrections(CTextExportWriter& writer) const;
    void WriteMovingResults(CTextExportWriter& writer, const SpInfoEvaluation& evaluation) const;
    void WriteSeatedResults(CTextExportWriter& writer, const ReportResults& results,
                            const SpInfoEvaluation& evaluation) const;
    void WriteFormalities(CTextExportWriter& writer) const;
    void WriteTable(CTextExportWriter& writer, const ReportResults& results,
                    std::uint32_t reportInterval) const;

    ReportPage& m_page;
    bool m_movingAudience = true;
};

}  // namespace quorvant
