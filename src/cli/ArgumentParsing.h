#pragma once

#include <charconv>
#include <cmath>
#include <string>

namespace quorvant::cli {

// The whole text as one number of the given type; nothing else may follow it.
template <class Number>
bool ParseNumber(const std::string& text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// "START:END" in seconds since log start, with 0 <= START < END.
inline bool ParseZoomSpan(const std::string& text, double& start, double& end)
{
    const std::size_t colon = text.find(':');
    return colon != std::string::npos && ParseNumber(text.substr(0, colon), start) &&
           ParseNumber(text.substr(colon + 1), end) && std::isfinite(start) && std::isfinite(end) &&
           start >= 0.0 && start < end;
}

}  // namespace quorvant::cli
