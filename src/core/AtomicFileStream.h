#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace quorvant {

// Writes the whole new content of `path` through `write`, streamed into a temporary file beside
// it in large blocks, and renames that over `path` only when `write` and every block succeeded:
// on any failure (a full disk) the previous file stays as it was. For outputs too large to be
// built in memory first (a week's text export is some 70 MB).
bool ReplaceFileByStream(const std::string& path, const std::function<bool(std::ostream&)>& write);

}  // namespace quorvant
