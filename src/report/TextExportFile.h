#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "report/ExportRequest.h"

namespace quorvant {

class IPrintLog;

// Writes a text export to `path`. The bytes go to a new file beside it that takes the name only
// once every byte was written, so a failed export leaves neither a partial file nor a damaged
// earlier one. `after`, when given, writes what follows the export in the same file. False when
// the writer cannot make the report or the file cannot be written.
bool ExportTextFile(IPrintLog& writer, const std::string& path, const ExportRequest& request,
                    const std::function<bool(std::ostream&)>& after = {});

}  // namespace quorvant
