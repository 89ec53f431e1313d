#pragma once

#include <string>

namespace quorvant {

// The release number set once in the top-level CMakeLists.txt, e.g. "0.2.0".
const char* ProgramVersion();

// The version text a log carries in its information record and reports print:
// "Version 0.2.0, Build: Dec 15 2026" (the build date in the compiler's __DATE__ form).
std::string ProgramVersionText();

}  // namespace quorvant
