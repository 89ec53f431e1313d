/*
 * Cuts the reported part of a log into time blocks and measures each one through
 * CLeqData::SpanLeq. EvaluateSpInfo turns the range's record indices into absolute seconds and
 * picks one of two cutting loops; both pass a block through MeasureSegment before appending it. A
 * failed measurement ends the loop with false, so the list may then hold the blocks measured
 * before it. LoudestSegment works on the finished list.
 */
#include "report/SpInfoEvaluation.h"

#include <algorithm>

#include "leq/CLeqData.h"
#include "report/ReportResults.h"
#include "report/ReportTexts.h"

namespace quorvant {

namespace {

constexpr std::int64_t kQuarterHour = 900;
constexpr std::int64_t kHour = 3600;

// Adding denominator - 1 before the integer division rounds up: 901 s over 900 gives 1800 / 900 =
// 2. The denominator must be positive.
std::int64_t CeilDivide(std::int64_t numerator, std::int64_t denominator)
{
    return numerator <= 0 ? 0 : (numerator + denominator - 1) / denominator;
}

std::int64_t NextMultipleAtOrAfter(std::int64_t time, std::int64_t step)
{
    // C++ gives % the sign of the dividend, so the second modulo brings negative times into
    // 0..step-1 as well. Time 1000 with step 900 has remainder 100 and moves on to 1800.
    const std::int64_t remainder = ((time % step) + step) % step;
    return remainder == 0 ? time : time + step - remainder;
}

// Levels of one block; its LAeq is scaled from its own length to the nominal block length.
bool MeasureSegment(CLeqData& log, SpInfoSegment& segment, std::int64_t nominalMinutes)
{
    const std::int64_t logStart = log.Header().startTime;
    // SpanLeq takes seconds from the start of the log. The casts are unsigned, so a block must not
    // begin before logStart.
    const auto from = static_cast<std::uint32_t>(segment.start - logStart);
    const auto to = static_cast<std::uint32_t>(segment.end - logStart);
    if (!log.SpanLeq(segment.laeq, from, to, log.Header().leqCorrection, &segment.lafMax)) {
        return false;
    }
    // The end is the last second inside the block, so a full quarter hour spans 899 s and a full
    // hour 3599 s; rounding up makes them 15 and 60 minutes.
    segment.minutes = static_cast<unsigned>(CeilDivide(segment.end - segment.start, 60));
    // Spreads the block's energy over the nominal length: 30 minutes of a nominal 60 add 10 *
    // log10(0.5), about -3 dB, and a full block adds nothing.
    segment.laeq += 10.0 * ReportLog10(static_cast<double>(segment.minutes) /
                                       static_cast<double>(nominalMinutes));
    return true;
}

// Moving audience: whole quarter hours of the clock; a quarter hour the log does not fill is
// left out.
bool QuarterHourSegments(CLeqData& log, std::int64_t first, std::int64_t last,
                         std::vector<SpInfoSegment>& segments)
{
    // For a range from 1000 to 4000 the count is 4 and the first start 1800. The blocks 1800..2699
    // and 2700..3599 are kept; the one ending at 4499 runs past the range and stops the loop.
    const std::int64_t count = CeilDivide(last - first, kQuarterHour);
    std::int64_t start = NextMultipleAtOrAfter(first, kQuarterHour);
    for (std::int64_t i = 0; i < count && start < last; ++i, start += kQuarterHour) {
        SpInfoSegment segment;
        segment.start = start;
        segment.end = start + kQuarterHour - 1;
        if (segment.end > last) {
            break;
        }
        if (!MeasureSegment(log, segment, kQuarterHour / 60)) {
            return false;
        }
        segments.push_back(segment);
    }
    return true;
}

// Seated audience: hours from the start of the range; the last one may be shorter.
bool HourSegments(CLeqData& log, std::int64_t first, std::int64_t last,
                  std::vector<SpInfoSegment>& segments)
{
    const std::int64_t count = CeilDivide(last - first, kHour);
    std::int64_t start = first;
    for (std::int64_t i = 0; i < count; ++i, start += kHour) {
        SpInfoSegment segment;
        segment.start = start;
        // A range from 0 to 5000 gives 0..3599 and a last block 3600..5000, which counts as 24
        // minutes.
        segment.end = std::min(start + kHour - 1, last);
        if (segment.end <= segment.start) {
            break;
        }
        if (!MeasureSegment(log, segment, kHour / 60)) {
            return false;
        }
        segments.push_back(segment);
    }
    return true;
}

}  // namespace

bool EvaluateSpInfo(CLeqData& log, const ReportResults& range, bool movingAudience,
                    SpInfoEvaluation& evaluation)
{
    evaluation.movingAudience = movingAudience;
    // Blocks of an earlier evaluation must go first, because both loops only append.
    evaluation.segments.clear();
    const std::int64_t logStart = log.Header().startTime;
    const std::int64_t first = logStart + log.RecordTime(range.first);
    const std::int64_t last = logStart + log.RecordTime(range.last);
    if (movingAudience) {
        return QuarterHourSegments(log, first, last, evaluation.segments);
    }
    return HourSegments(log, first, last, evaluation.segments);
}

std::size_t LoudestSegment(const SpInfoEvaluation& evaluation)
{
    const auto& segments = evaluation.segments;
    // The block count stands for "none yet", so the first block is taken without a comparison,
    // however low its level.
    std::size_t loudest = segments.size();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (loudest == segments.size() || segments[i].laeq > segments[loudest].laeq) {
            loudest = i;
        }
    }
    return loudest;
}

}  // namespace quorvant
