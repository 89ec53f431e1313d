#pragma once

#include <cstddef>

namespace quorvant {

// The huge page size AdviseHugePages asks for; only whole, aligned ones inside a block get it.
inline constexpr std::size_t kHugePageSize = std::size_t{2} << 20;

// Asks the system to back a large, not yet touched block with huge pages: filling a week of
// records then costs a few dozen page faults instead of thousands. Only a hint; harmless where
// the system has no such pages.
void AdviseHugePages(void* data, std::size_t bytes);

// Maps the whole pages of a block that is about to be written in full, in one request: one
// system call instead of a page fault per page, which a virtual machine pays dearly for. Only a
// hint too; pages that cannot be had now are faulted in when written, as always.
void PrefaultForWriting(void* data, std::size_t bytes);

}  // namespace quorvant
