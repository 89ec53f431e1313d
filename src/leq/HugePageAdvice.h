#pragma once

#include <cstddef>
#include <vector>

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

// Gives `series` room for `count` values, mapped ahead when it had less (its values are then
// gone). For a series of a huge page or more, one huge page's worth of spare room guarantees that
// a whole aligned huge page lies inside it, so most of it is mapped at once instead of page by
// page (a week's series otherwise costs a sixth of a load). The spare room is never written; a
// smaller series is not worth a huge page.
void ReserveSeries(std::vector<float>& series, std::size_t count);
// Makes `series` `count` zeros, in room ReserveSeries gives.
void AssignZeros(std::vector<float>& series, std::size_t count);

}  // namespace quorvant
