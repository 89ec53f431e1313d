#include "report/TextExportFile.h"

#include "core/AtomicFileStream.h"
#include "report/IPrintLog.h"

namespace quorvant {

bool ExportTextFile(IPrintLog& writer, const std::string& path, const ExportRequest& request,
                    const std::function<bool(std::ostream&)>& after)
{
    // Streamed into a temporary file that replaces the target only when complete, so a failure
    // part-way leaves an older export as it was.
    return ReplaceFileByStream(path, [&](std::ostream& out) {
        return writer.ExportText(out, request.zoomOnly, request.reportInterval,
                                 request.tabSeparated) &&
               (!after || after(out)) && static_cast<bool>(out);
    });
}

}  // namespace quorvant
