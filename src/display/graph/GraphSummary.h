#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

#include "display/graph/LogGraphSettings.h"
#include "report/ZoomState.h"

namespace quorvant {

class CLeqData;
struct ColumnRun;
struct GraphPaintContext;
struct LogInfoRecord;

// What the summary of one draw depends on beyond the log itself.
struct SummaryInputs {
    const LogInfoRecord* info = nullptr;  // the information record in force
    bool live = false;
    ZoomState zoom;  // zoomed flag and the visible record times of this draw
    const std::vector<ColumnRun>* columns = nullptr;  // for the zoomed Leq curve
};

// The levels the summary box states.
struct SummaryValues {
    double leq = 0.0;
    double lmax = 0.0;
    double peak = 0.0;
};

// The summary box's line in the words of the guideline in force: whole log, zoomed span, or the
// rolling Leq of a live British log.
QString SummaryText(const CLeqData& log, const SummaryInputs& in, const SummaryValues& values);
// One entry of the percentile box; a value of 0 or below has none to show.
QString PercentileText(double n, double value, const char* weightingLetters);

// The percentile values a draw computed; -1 where none was asked or none exists.
using PercentileValues = std::array<double, kPercentileCount>;

// The Leq / Lmax box at the plot's bottom right, the zoomed Leq curve (when zoomed) and the
// percentile box above the summary. Returns the percentile values computed.
PercentileValues DrawSummaryBoxes(CLeqData& log, const GraphPaintContext& ctx,
                                  const LogGraphSettings& settings, const SummaryInputs& in);

}  // namespace quorvant
