#pragma once

#include <cstdio>

namespace quorvant {

// `kestrel-sim --help`: what the simulator is, every option with its default, the exit statuses.
// The manual page is generated from this text at build time.
void PrintKestrelSimHelp(std::FILE* out);

// `kestrel-sim --version`.
void PrintKestrelSimVersion(std::FILE* out);

}  // namespace quorvant
