#pragma once

#include <QRect>
#include <vector>

namespace quorvant {

// Rectangles that paint exactly the pixels of a set of one-pixel-wide column spans, with rows
// that neighbouring columns share taken together as one wide band.
//
// `spans` are sorted by column, then by top, and the spans of one column neither overlap nor
// touch. A column filled row by row costs a memory line per pixel; a band costs one per row and
// column run, so a dense curve (a week in 1600 columns) fills at about the cost of a sparse one.
// The rectangles do not overlap.
std::vector<QRect> BandedColumnSpans(const std::vector<QRect>& spans);

}  // namespace quorvant
