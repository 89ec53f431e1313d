#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "report/CExportTable.h"
#include "report/ExportRequest.h"

namespace quorvant {

class CTextExportWriter;
struct ReportPage;
struct ReportResults;

// What the Generic, British and British Industrial exports do differently; everything else they
// write alike.
struct EnglishExportVariant {
    const char* guidelineName;
    const char* explanationLines[3];
    ExportTableLayout table;
    // Lines right after the result lines (the octave band results); may be empty.
    std::function<void(CTextExportWriter&)> afterResults;
};

void WriteEnglishExport(std::ostream& out, ReportPage& page, const ExportRequest& request,
                        const ReportResults& results, const EnglishExportVariant& variant);

// The weather part of the English tables.
std::string EnglishWeatherHeader(const ReportPage& page, bool tabSeparated);

}  // namespace quorvant
