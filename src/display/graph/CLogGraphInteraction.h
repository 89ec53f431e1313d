#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <array>
#include <optional>

namespace quorvant {

class CLeqData;
class CLogFrame;

// The seconds since log start a drag over the plot zooms to.
struct ZoomSpan {
    double start;
    double end;
};

// What a released zoom rectangle does: nothing, cancel the zoom, or zoom to a span.
struct DragOutcome {
    enum class Kind { Nothing, Cancel, Zoom };
    Kind kind = Kind::Nothing;
    ZoomSpan span{0.0, 0.0};
};

// The plot as the last draw laid it out, for turning pixels into times.
struct PlotGeometry {
    int left;
    int right;
    double timeStart;
    double timeEnd;

    double PxPerSec() const;
    double TimeAt(int x) const;
};

// A rectangle dragged from `anchor` (with its corner at `corner`) and released at `release`.
// Times are cut to whole seconds and down to a multiple of 5; the zoom starts at least 20 s
// before the last record and lasts at least one record interval.
DragOutcome ZoomFromDrag(const PlotGeometry& plot, QPoint anchor, QPoint corner, QPoint release,
                         double lastRecordTime, double firstDuration);

// The top of the dB scale after dragging the axis from `startY` (top `startTop`) to `y`: whole
// tenths of the plot height move it by tenths of the span, and it snaps up to the next of
// 60, 70, ... 140, 160 dB.
std::optional<double> DraggedScaleTop(double startTop, int startY, int y, double span,
                                      int plotHeight);

// The four status bar texts for the time under pixel column x: the clock time, and the session
// Leq, period Leq (British guidelines) or Lmax, and LCpeak of the first record at or after it.
// Empty texts for the record values when no record reaches that time.
struct Readout {
    QString time;
    QString leq;
    QString second;  // "pLeq" or "Lmax"
    QString peak;
    bool hasRecord = false;
};
Readout ReadoutAt(const CLeqData& log, const PlotGeometry& plot, int x, int guideline);

// The page's mouse rules: zoom rectangle, axis drag, scale reset. Changes only what the page
// shows, never the log.
class CLogGraphInteraction {
public:
    explicit CLogGraphInteraction(CLogFrame& frame) : m_frame(frame) {}

    enum class Drag { None, Zoom, Axis };

    // Starts a drag when the press is on the plot (zoom) or on the axis left of it.
    Drag Press(QPoint at);
    // Moves the drag; `clientHeight` limits the axis drag to the window.
    void Move(QPoint at, int clientHeight);
    // Ends the drag, zooming or cancelling as the rectangle says.
    void Release(QPoint at);
    // A double click on the axis makes both scale values automatic; true when it was on the axis.
    bool DoubleClickOnAxis(QPoint at);

    Drag Dragging() const { return m_drag; }
    // The zoom rectangle being dragged, normalised; empty when none.
    QRect Rubber() const;
    int ClampX(int x) const;
    PlotGeometry Geometry() const;

private:
    bool OnPlot(QPoint at) const;
    bool OnAxis(QPoint at) const;

    CLogFrame& m_frame;
    Drag m_drag = Drag::None;
    QPoint m_anchor;
    QPoint m_corner;
    int m_dragStartY = 0;
    double m_dragStartTop = 0.0;
};

}  // namespace quorvant
