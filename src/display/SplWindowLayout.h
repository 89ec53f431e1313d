#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace quorvant {

// What the SPL window can show in a place; the numbers are stored in the layout record.
enum SplItem : std::int32_t {
    kSplNone = -1,
    kSplContinuousLeq = 0,
    kSplPeriodLeq = 1,
    kSplRollingLeq = 2,
    kSplMaxHold = 3,
    kSplLmax = 4,
    kSplLmin = 5,
    kSplLevel = 6,
    kSplPeak = 7,
    kSplPeakHold = 8,
    kSplWhatsLeft = 9,
    kSplCurrentLeq = 10,
    kSplTargetLeq = 11,
    kSplElapsedTime = 12,
    kSplRemainingTime = 13,
    kSplPerformanceTime = 14,
    kSplUserPeriodLeq = 15,
    kSplPeriodPeakCount = 16,
    kSplContPeakCount = 17,
    kSplItemCount = 18,
};

inline bool IsSplItem(std::int32_t item)
{
    return item >= 0 && item < kSplItemCount;
}

// Which item goes where in the SPL window, stored as it is in memory (56 bytes, little-endian):
// the two upper boxes, seven lines, two flags, the ruler meter.
struct SplWindowLayout {
    static constexpr int kLineCount = 7;
    static constexpr int kPlaceCount = 2 + kLineCount;  // the places the layout dialog offers

    std::int32_t upperLeft;
    std::int32_t upperRight;
    std::int32_t lines[kLineCount];
    std::uint8_t showIntegrationTime;
    std::uint8_t showElapsedTime;
    std::uint8_t unused38[2];
    std::int32_t rulerItem;
    std::uint8_t remainingRulerInstead;  // when the remaining Leq is shown
    std::uint8_t unused45[11];

    // Place 0 is the upper left box, 1 the upper right box, 2.. the lines.
    std::int32_t& Place(int place);
    std::int32_t Place(int place) const;

    bool operator==(const SplWindowLayout&) const = default;
};

static_assert(sizeof(SplWindowLayout) == 56);
static_assert(offsetof(SplWindowLayout, lines) == 8);
static_assert(offsetof(SplWindowLayout, showIntegrationTime) == 36);
static_assert(offsetof(SplWindowLayout, rulerItem) == 40);
static_assert(offsetof(SplWindowLayout, remainingRulerInstead) == 44);

SplWindowLayout DefaultSplLayout();

using SplItemList = std::vector<std::pair<const char*, std::int32_t>>;
// The entries of the layout dialog's place lists and of its ruler list, in their order.
const SplItemList& SplPlaceItems();
const SplItemList& SplRulerItems();

}  // namespace quorvant
