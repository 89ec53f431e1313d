#pragma once

#include <QString>

#include <cstdio>

namespace quorvant {

// A number formatted by the C library's printf, whose rounding the stored texts and displays
// have always used (Qt's own formatting rounds exact halves differently).
template <class... Args>
QString PrintfNumber(const char* format, Args... args)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, args...);
    return QString::fromLatin1(text);
}

}  // namespace quorvant
