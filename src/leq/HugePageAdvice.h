#pragma once

#include <cstddef>

namespace quorvant {

// Asks the system to back a large, not yet touched block with huge pages: filling a week of
// records then costs a few dozen page faults instead of thousands. Only a hint; harmless where
// the system has no such pages.
void AdviseHugePages(void* data, std::size_t bytes);

}  // namespace quorvant
