#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

#include "display/GPopupMenu.h"
#include "display/graph/CLogGraphInteraction.h"
#include "display/graph/IZoomLogCallback.h"

namespace quorvant {

class CLogFrame;
class RightHandKeys;

// The on-screen face of the log graph page: paints the page through an image of its own size,
// copied in one transfer, and lets the user work with it: drag a rectangle to zoom, drag the dB
// axis, double-click the axis for the automatic scale, read values under the mouse, and switch
// curves, percentiles and the zoom span from the popup menu.
class CLogFrameWidget : public QWidget, private IZoomLogCallback {
public:
    using ReadoutListener = std::function<void(const Readout&)>;

    // Takes over the page's repaint callback; the page must outlive the widget.
    explicit CLogFrameWidget(CLogFrame& frame, QWidget* parent = nullptr);
    ~CLogFrameWidget() override;

    // The texts for the status bar panes as the mouse moves over the graph.
    void SetReadoutListener(ReadoutListener listener) { m_readout = std::move(listener); }
    // The mouse left the graph: the read-outs no longer describe what it points at.
    void SetReadoutEnd(std::function<void()> end) { m_readoutEnd = std::move(end); }
    // A double click off the axis with the right Shift and right Alt keys held.
    void SetCorrectionRequest(std::function<void()> request) { m_correction = std::move(request); }
    // The log changed: repaint, unless a drag is in progress (then once it ends).
    void LogChanged();

    bool Dragging() const { return m_interaction.Dragging() != CLogGraphInteraction::Drag::None; }
    CLogGraphInteraction& Interaction() { return m_interaction; }
    // What the popup menu runs; the dialogs open modally from here.
    void RunCommand(int command);
    // The popup menu as the next right click shows it, prepared for the page as it is now.
    GPopupMenu& PreparedPopup();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void ApplyZoomSpan(std::int64_t selectionStart, std::int64_t selectionEnd) override;
    void OpenZoomDialog();
    void OpenPercentileDialog();
    void ShowPopup(QPoint at);
    void PageChanged();
    std::int64_t ZoomBase() const;

    CLogFrame& m_frame;
    CLogGraphInteraction m_interaction;
    GPopupMenu m_popup;
    RightHandKeys* m_rightKeys;
    QImage m_buffer;
    bool m_pageStale = true;
    bool m_changeDuringDrag = false;
    ReadoutListener m_readout;
    std::function<void()> m_readoutEnd;
    std::function<void()> m_correction;
};

}  // namespace quorvant
