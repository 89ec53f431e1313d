#include "report/TextExportFile.h"

#include <sstream>

#include "core/AtomicFile.h"
#include "report/IPrintLog.h"

namespace quorvant {

bool ExportTextFile(IPrintLog& writer, const std::string& path, const ExportRequest& request)
{
    // Made in memory and written whole through a temporary file, so a failure part-way leaves an
    // older export as it was.
    std::ostringstream text(std::ios::binary);
    if (!writer.ExportText(text, request.zoomOnly, request.reportInterval, request.tabSeparated) ||
        !text) {
        return false;
    }
    const std::string bytes = std::move(text).str();
    return ReplaceFileContents(path, bytes.data(), bytes.size());
}

}  // namespace quorvant
