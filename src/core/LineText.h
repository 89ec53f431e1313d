#pragma once

#include <string>
#include <string_view>

namespace quorvant {

// A text the user typed (an event, a place) as it may stand inside one line of a line-based
// output (a summary, a text export, a mail body): without its control characters, so that a CR
// or LF in it cannot start a line of its own. Tabs stay. The stored record keeps every byte;
// only what is written changes. The text may be UTF-8 or Windows-1252 alike.
std::string OneLineText(std::string_view text);

}  // namespace quorvant
