#include "display/graph/CurveReduction.h"

#include <algorithm>
#include <utility>

namespace quorvant {

void CurveReduction::Add(int x, int y)
{
    if (m_inColumn && x == m_x) {
        m_lowest = std::min(m_lowest, y);
        m_highest = std::max(m_highest, y);
        m_last = y;
        return;
    }
    FlushColumn();
    m_inColumn = true;
    m_x = x;
    m_first = m_lowest = m_highest = m_last = y;
}

std::vector<QPoint> CurveReduction::Finish()
{
    FlushColumn();
    m_inColumn = false;
    return std::exchange(m_points, {});
}

void CurveReduction::FlushColumn()
{
    if (!m_inColumn) {
        return;
    }
    // Inside one column the path only runs up and down between its extremes. Entering, turning at
    // the far extreme, then at the near one and leaving paints that span with the same turns the
    // full path makes; an extreme that is the entry or exit point adds no turn.
    const int nearLast = m_last == m_lowest ? m_lowest : m_highest;
    const int farFromLast = nearLast == m_lowest ? m_highest : m_lowest;
    Emit(m_x, m_first);
    Emit(m_x, farFromLast);
    Emit(m_x, nearLast);
    Emit(m_x, m_last);
}

void CurveReduction::Emit(int x, int y)
{
    if (!m_points.empty() && m_points.back() == QPoint(x, y)) {
        return;
    }
    m_points.emplace_back(x, y);
}

}  // namespace quorvant
