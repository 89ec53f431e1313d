/*
 * Rearranges a record's parameters in place from the old byte offsets to the current struct, then
 * computes the uncertainty from the result. The guideline id is not checked on entry, so a record
 * must be converted only once: a second pass would read current fields at old offsets.
 */
#include "leq/OldSpInfoConversion.h"

#include <cmath>
#include <cstring>

namespace quorvant {

namespace {

// Offsets of the old layout, relative to the start of the record.
constexpr std::size_t kOld1770 = 1770;
constexpr std::size_t kOld1778 = 1778;
constexpr std::size_t kOld1786 = 1786;
constexpr std::size_t kOld1794 = 1794;
constexpr std::size_t kOld1802 = 1802;
constexpr std::size_t kOld1820 = 1820;
// A single byte here puts the doubles after it at odd offsets, hence the memcpy reads.
constexpr std::size_t kOld1821 = 1821;
constexpr std::size_t kOld1829 = 1829;

// The area the new layout rewrites; its tail beyond the parameters is cleared.
constexpr std::size_t kRewrittenBegin = 1770;
constexpr std::size_t kRewrittenEnd = 1898;

double ReadDouble(const std::uint8_t* record, std::size_t offset)
{
    double value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

}  // namespace

double SpInfoUncertainty(const SpInfoParams& params)
{
    const bool outdoors = params.arrangementType == 1 || params.arrangementType == 3;
    const double k = outdoors ? 10.0 : 5.0;
    // A level difference of 10 adds 2 to the sum with divisor 5, but 1 with divisor 10.
    const double s = std::fabs(params.referenceLevel - params.measuredLevel) / k +
                     params.sigma1 * params.sigma1 + params.sigma2;
    // Written so that a NaN s takes the floor too.
    if (!(s >= 1e-87)) {
        return 2.0 * 1e-38;
    }
    return 2.0 * std::sqrt(s);
}

double ConvertOldSpInfo(LogInfoRecord& info)
{
    // Old and new positions overlap, so every read below comes from this copy; reading from the
    // record would pick up cleared or already rewritten bytes.
    std::uint8_t old[sizeof(LogInfoRecord)];
    std::memcpy(old, &info, sizeof old);
    auto* bytes = reinterpret_cast<std::uint8_t*>(&info);
    std::memset(bytes + kRewrittenBegin, 0, kRewrittenEnd - kRewrittenBegin);

    SpInfoParams& params = info.guidelineParams.spInfo;
    std::memcpy(&params.k1, old + kOld1770, 8);
    std::memcpy(&params.k3Position1, old + kOld1778, 8);
    std::memcpy(&params.k3Position2, old + kOld1821, 8);
    // Holds the difference of the two levels that are also stored separately below.
    params.unused1794 = ReadDouble(old, kOld1786) - ReadDouble(old, kOld1794);
    std::memcpy(&params.sigma1, old + kOld1802, 8);
    std::memcpy(&params.sigma2, old + kOld1829, 8);
    params.audienceAgeClass = old[kOld1820];
    std::memcpy(&params.referenceLevel, old + kOld1786, 8);
    std::memcpy(&params.measuredLevel, old + kOld1794, 8);
    info.guideline = kGuidelineSpInfo;
    return SpInfoUncertainty(params);
}

}  // namespace quorvant
