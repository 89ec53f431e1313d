#pragma once

#include <cstdint>

#include "report/EnglishTextExport.h"

namespace quorvant {

struct ReportPage;

// The British export's lines and table for a period of `periodLength` seconds.
EnglishExportVariant BritishVariant(const ReportPage& page, std::int32_t periodLength,
                                    bool tabSeparated);

}  // namespace quorvant
