#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvant {

class CLeqData;
struct ReportResults;

// What the results say when the range holds no whole block, and how they state a level with
// its measurement uncertainty.
inline constexpr const char* kSpInfoTooLittleData = "Fel, för lite data!";
inline constexpr const char* kSpInfoResultFormat = "%.0lf dB ±%.1lf dB MO";

// One evaluation block: 15 minutes of the clock for a moving audience, up to 60 minutes from
// the start of the range for a seated one.
struct SpInfoSegment {
    std::int64_t start = 0;  // absolute seconds
    std::int64_t end = 0;    // absolute seconds, the last second inside the block
    unsigned minutes = 0;
    double laeq = 0.0;  // dB, scaled to the block length the guideline states
    double lafMax = 0.0;
};

struct SpInfoEvaluation {
    bool movingAudience = true;
    std::vector<SpInfoSegment> segments;
};

// Cuts the reported range into blocks and computes their levels. False when a block's span
// statistics fail; a range too short for any block gives true and no block.
bool EvaluateSpInfo(CLeqData& log, const ReportResults& range, bool movingAudience,
                    SpInfoEvaluation& evaluation);

// The first block with the greatest LAeq (a later one must be strictly louder); the block count
// when there is none.
std::size_t LoudestSegment(const SpInfoEvaluation& evaluation);

}  // namespace quorvant
