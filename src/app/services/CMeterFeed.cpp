/*
 * Passes the values on to the meter unchanged. Once the widget is destroyed the QPointer reads
 * null and each call does nothing.
 */
#include "app/services/CMeterFeed.h"

#include "display/CVUDlg.h"

namespace quorvant {

void CMeterFeed::SetLevels(double maxHold, double lmax, double level, double leq, bool fast,
                           int weighting)
{
    if (m_meter.isNull()) {
        return;
    }
    m_meter->SetLevels(maxHold, lmax, level, leq, fast, weighting);
}

void CMeterFeed::SetBars(const MeterBars& bars)
{
    if (m_meter.isNull()) {
        return;
    }
    // The order matters: for each quantity, index 0 and then index 1, with the two ring maxima
    // after the bars and holds.
    m_meter->SetBars({bars.bar[0], bars.bar[1], bars.hold[0], bars.hold[1], bars.peakHold[0],
                      bars.peakHold[1], bars.holdRingMax[0], bars.holdRingMax[1],
                      bars.peakHoldRingMax[0], bars.peakHoldRingMax[1]},
                     bars.overload[0], bars.overload[1]);
}

void CMeterFeed::RequestRedraw()
{
    if (!m_meter.isNull()) {
        m_meter->Redraw();
    }
}

}  // namespace quorvant
