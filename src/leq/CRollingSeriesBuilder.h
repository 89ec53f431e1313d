#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvant {

class CLeqData;

// Fills the rolling series of a loaded British or British Industrial log.
//
// Asking RollingLeq for every record costs records × rolling length; a week of one-second
// records with an hour's rolling length takes minutes. Build slides one window along the log
// instead and yields the very floats the per-record calls give, and leaves the span series as
// they leave it.
//
// A sliding energy sum cannot repeat the rounding of the per-record sum bit for bit, so each
// window's value is certified instead: the sum is kept in quadruple precision with a proven error
// bound, the per-record sum's own rounding is bounded as well, and the value is taken only when
// every level inside both bounds rounds to the same stored float. A window that cannot be
// certified, and a log the window cannot walk (times out of order, negative or non-finite
// durations), is computed per record.
class CRollingSeriesBuilder {
public:
    explicit CRollingSeriesBuilder(CLeqData& log) : m_log(log) {}

    void Build(std::int32_t rollingLength);
    // The per-record computation the fast one must match.
    void BuildPerRecord(std::int32_t rollingLength);

    // Records whose value Build had to compute per record.
    std::size_t FallbackCount() const { return m_fallbacks; }

private:
    // Records [first, last] that one RollingLeq call spans.
    struct Window {
        std::size_t first;
        std::size_t last;
    };

    template <class Record>
    bool BuildSliding(const std::vector<Record>& records, std::int32_t rollingLength);
    template <class Record>
    void RewriteSpanWindow(const std::vector<Record>& records, const Window& window,
                           const Window* next);

    CLeqData& m_log;
    std::size_t m_fallbacks = 0;
};

}  // namespace quorvant
