#pragma once

#include <string_view>

namespace quorvant {

class CTextExportWriter;
struct ReportPage;

// The opening of every text export: the title between star lines and the log's file name.
void WriteTitleBlock(CTextExportWriter& writer, const ReportPage& page,
                     std::string_view fileNameLabel);

// The printout comment under its heading and an empty line; nothing without a comment.
void WriteCommentBlock(CTextExportWriter& writer, const ReportPage& page, std::string_view heading);

}  // namespace quorvant
