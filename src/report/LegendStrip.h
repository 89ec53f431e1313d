#pragma once

#include <QColor>
#include <cstdint>

#include "report/PixelRect.h"
#include "report/ReportFont.h"

class QPainter;

namespace quorvant {

struct ReportPage;

// Which curves the graph above or below the strip shows; the strip names only those.
struct LegendCurves {
    bool minLevel = false;
    bool maxLevel = false;
    bool level = false;
    bool rollingLeq = false;
    bool periodLeq = false;
    bool sessionLeq = false;
    bool zoomedLeq = false;  // a zoom is in force and its curve is shown
    bool peak = false;       // shown and the highest LCpeak exceeds the highest Lmax
};

// The wording of one guideline's strip. The Swedish guideline names its values in Swedish and has
// neither periods nor octave bands.
struct LegendVariant {
    const char* startedLabel;
    int dateStyle;
    const char* leqCorrectionLabel;    // printf form with the weighting letters
    const char* levelCorrectionLabel;  // with the weighting letters and the time-weighting letter
    bool periodEntries;                // rolling and period Leq, session entry named "Session"
    bool octaveRow;
};

LegendVariant GenericLegendVariant();
LegendVariant SpInfoLegendVariant();
// The strip of a guideline: the Swedish one for its own id, the Generic one for every other.
LegendVariant LegendVariantFor(std::int32_t guideline);

// The legend strip of the log graph (`DrawLegend`): a boxed line naming each shown curve with a
// sample of its line, above the graph on screen and below it on paper. Returns the plot rectangle
// left for the graph's axes and curves inside `area`.
PixelRect DrawLegend(QPainter& painter, const PixelRect& area, const FontScale& scale,
                     const ReportPage& page, const LegendCurves& curves,
                     const LegendVariant& variant);

// Colours of the octave bands 16 Hz .. 16 kHz, shared by the strip and the graph's band curves.
QColor OctaveBandColour(int band);

}  // namespace quorvant
