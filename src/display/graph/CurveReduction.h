#pragma once

#include <QPoint>
#include <vector>

namespace quorvant {

// Collects the points of one curve, left to right, and keeps per pixel column only what a
// one-pixel polyline through all of them would paint: where the column is entered, its lowest and
// highest point and where it is left. The polyline through the kept points paints the same pixels
// as the one through every point, so a week of one-second records costs what its width in pixels
// costs.
class CurveReduction {
public:
    void Add(int x, int y);
    // The reduced points; the reduction starts over afterwards.
    std::vector<QPoint> Finish();

private:
    void FlushColumn();
    void Emit(int x, int y);

    std::vector<QPoint> m_points;
    bool m_inColumn = false;
    int m_x = 0;
    int m_first = 0;
    int m_lowest = 0;
    int m_highest = 0;
    int m_last = 0;
};

}  // namespace quorvant
