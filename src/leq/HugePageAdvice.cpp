/*
 * Prepares memory for large float series before it is filled. AssignZeros relies on ReserveSeries
 * for room, which reserves, advises huge pages and then prefaults, in that order, so that the
 * advice is in place when pages are first mapped. Where the madvise flags are not defined, the
 * hints do nothing.
 */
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
    // The start rounds up and the end down, so no byte outside the block is touched: with unit
    // 4096, begin 5000 and 10000 bytes, the range is 8192 to 12288.
    const std::uintptr_t first = (begin + unit - 1) & ~(unit - 1);
    const std::uintptr_t last = (begin + bytes) & ~(unit - 1);
    // A block holding no whole unit can put last below first, and the unsigned length would wrap.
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

void ReserveSeries(std::vector<float>& series, std::size_t count)
{
    const std::size_t bytes = count * sizeof(float);
    if (series.capacity() >= count) {
        return;
    }
    const std::size_t spare = bytes >= kHugePageSize ? kHugePageSize / sizeof(float) : 0;
    // Emptied first so that reserve has no old values to copy.
    series.clear();
    series.reserve(count + spare);
    if (spare > 0) {
        AdviseHugePages(series.data(), series.capacity() * sizeof(float));
    }
    PrefaultForWriting(series.data(), bytes);
}

void AssignZeros(std::vector<float>& series, std::size_t count)
{
    ReserveSeries(series, count);
    series.assign(count, 0.0f);
}

}  // namespace quorvant
