/*
 * Writes the opening blocks of a text export through the caller's writer, line by line in reading
 * order, and keeps no state of its own.
 */
#include "report/ExportBlocks.h"

#include "leq/CLeqData.h"
#include "report/CTextExportWriter.h"
#include "report/ReportPage.h"
#include "report/ReportTexts.h"

namespace quorvant {

void WriteTitleBlock(CTextExportWriter& writer, const ReportPage& page,
                     std::string_view fileNameLabel)
{
    writer.StarLine();
    writer.Line("Quorvant Log");
    writer.StarLine();
    writer.EmptyLine();
    writer.LabelLine(fileNameLabel, FileNameOf(page.log.Path()));
    writer.EmptyLine();
}

void WriteCommentBlock(CTextExportWriter& writer, const ReportPage& page, std::string_view heading)
{
    // Tested before the heading goes out, so no heading stands without text.
    if (page.options.printoutComment.empty()) {
        return;
    }
    writer.Line(heading);
    writer.TextBlock(page.options.printoutComment);
    writer.EmptyLine();
}

}  // namespace quorvant
