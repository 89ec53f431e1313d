#include "leq/HugePageAdvice.h"

#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quorvant {

namespace {

#if defined(__linux__)
// Gives `advice` for the whole units of `unit` bytes (a power of two) that lie inside the block.
void AdviseWholeUnits(void* data, std::size_t bytes, std::uintptr_t unit, int advice)
{
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + unit - 1) & ~(unit - 1);
    const std::uintptr_t last = (begin + bytes) & ~(unit - 1);
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, advice);
    }
}
#endif

}  // namespace

void AdviseHugePages(void* data, std::size_t bytes)
{
#if defined(MADV_HUGEPAGE)
    AdviseWholeUnits(data, bytes, kHugePageSize, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

void PrefaultForWriting(void* data, std::size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    AdviseWholeUnits(data, bytes, static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE)),
                     MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace quorvant
