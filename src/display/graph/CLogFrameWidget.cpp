/*
 * Shows the log graph page in a window and turns mouse input into zooms, scale changes, read-outs
 * and menu commands. Painting has two levels: a page change marks the stored image stale so that
 * the page is drawn again, while a moving zoom rectangle only asks for an update and is drawn over
 * the image already held. The interaction object keeps the drag state; menu commands open a modal
 * dialog or flip a display setting.
 */
#include "display/graph/CLogFrameWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include "display/graph/CLogFrame.h"
#include "display/graph/CLogGraphMenu.h"
#include "display/graph/CShowPercentileDlg.h"
#include "display/graph/CZoomLog.h"
#include "display/graph/RightHandKeys.h"
#include "leq/CLeqData.h"
#include "leq/LogInfoRecord.h"

namespace quorvant {

CLogFrameWidget::CLogFrameWidget(CLogFrame& frame, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_interaction(frame), m_rightKeys(new RightHandKeys(this))
{
    // The page covers every pixel, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, Qt sends move events only while a button is held, and the read-out would
    // not follow the mouse.
    setMouseTracking(true);
    m_frame.SetRepaintCallback([this] { PageChanged(); });
}

CLogFrameWidget::~CLogFrameWidget()
{
    // The callback captures this widget and the page lives longer, so a later repaint would call
    // into a destroyed object.
    m_frame.SetRepaintCallback({});
}

void CLogFrameWidget::PageChanged()
{
    m_pageStale = true;
    update();
}

void CLogFrameWidget::LogChanged()
{
    if (Dragging()) {
        // Recording goes on; the rectangle being dragged must not flicker under it.
        m_changeDuringDrag = true;
        return;
    }
    PageChanged();
}

void CLogFrameWidget::paintEvent(QPaintEvent* /*event*/)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (m_buffer.size() != pixels) {
        // A new image has undefined content, so it must also count as stale.
        m_buffer = QImage(pixels, QImage::Format_RGB32);
        m_pageStale = true;
    }
    if (m_pageStale) {
        // Draw gets its rectangle in device pixels, so the image's ratio must be 1 here or the
        // painter would scale every coordinate. It is set back below so that the copy fills the
        // widget's logical size.
        m_buffer.setDevicePixelRatio(1.0);
        QPainter offscreen(&m_buffer);
        m_frame.Draw(offscreen, {0, 0, pixels.width(), pixels.height()}, false, false);
        m_pageStale = false;
    }
    m_buffer.setDevicePixelRatio(ratio);
    QPainter window(this);
    window.drawImage(0, 0, m_buffer);
    // The zoom rectangle lies over the page's image, so moving it leaves no traces.
    const QRect rubber = m_interaction.Rubber();
    if (!rubber.isNull()) {
        QPen pen(Qt::black, 0, Qt::DotLine);
        window.setPen(pen);
        window.setBrush(Qt::NoBrush);
        window.drawRect(rubber);
    }
}

void CLogFrameWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        ShowPopup(event->position().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    switch (m_interaction.Press(event->position().toPoint())) {
        case CLogGraphInteraction::Drag::Zoom:
            setCursor(Qt::CrossCursor);
            update();
            break;
        case CLogGraphInteraction::Drag::Axis:
            setCursor(Qt::SizeVerCursor);
            break;
        case CLogGraphInteraction::Drag::None:
            QWidget::mousePressEvent(event);
            break;
    }
}

void CLogFrameWidget::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (m_readout) {
        const Readout readout =
            ReadoutAt(m_frame.Log(), m_interaction.Geometry(), m_interaction.ClampX(at.x()),
                      m_frame.InfoInForce().guideline);
        m_readout(readout);
    }
    if (Dragging()) {
        m_interaction.Move(at, height());
        update();
    }
}

void CLogFrameWidget::leaveEvent(QEvent* event)
{
    if (m_readoutEnd) {
        m_readoutEnd();
    }
    QWidget::leaveEvent(event);
}

void CLogFrameWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !Dragging()) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_interaction.Release(event->position().toPoint());
    unsetCursor();
    m_changeDuringDrag = false;
    // Repaints even when the drag changed nothing, because LogChanged holds back its repaint while
    // a drag runs.
    PageChanged();
}

void CLogFrameWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The axis comes first, so a double click there never requests a correction, even with both
    // keys held.
    if (m_interaction.DoubleClickOnAxis(event->position().toPoint())) {
        return;
    }
    if (m_rightKeys->BothHeld() && m_correction) {
        m_correction();
    }
}

GPopupMenu& CLogFrameWidget::PreparedPopup()
{
    // Built anew each time, because preparing the menu removes items that another log or guideline
    // may need.
    m_popup.Load(BuildLogGraphMenu(), nullptr, [this](int command) { RunCommand(command); });
    PrepareLogGraphMenu(m_popup, m_frame);
    return m_popup;
}

void CLogFrameWidget::ShowPopup(QPoint at)
{
    PreparedPopup();
    m_popup.Track(at, this);
}

void CLogFrameWidget::RunCommand(int command)
{
    if (command == kCmdZoomByValue) {
        OpenZoomDialog();
    } else if (command == kCmdSetupPercentile) {
        OpenPercentileDialog();
    } else {
        ToggleLogGraphFlag(m_frame, command);
    }
}

// The log's start cut down to a multiple of 5, so 1003 gives 1000. The dialog's times are built on
// this base and ApplyZoomSpan subtracts the same one.
std::int64_t CLogFrameWidget::ZoomBase() const
{
    const std::int64_t start = m_frame.Log().Header().startTime;
    return start - start % 5;
}

void CLogFrameWidget::OpenZoomDialog()
{
    const CLeqData& log = m_frame.Log();
    if (log.RecordCount() == 0) {
        return;
    }
    const std::int64_t base = ZoomBase();
    const std::int64_t last = log.RecordTime(log.RecordCount() - 1);
    const bool zoomed = m_frame.IsZoomed();
    const std::int64_t from = zoomed ? base + static_cast<std::int64_t>(m_frame.ZoomStart()) : base;
    const std::int64_t to =
        zoomed ? base + static_cast<std::int64_t>(m_frame.ZoomEnd()) : base + last;
    CZoomLog dialog(base, base + last, from, to, this, this);
    if (dialog.exec() == QDialog::Accepted) {
        ApplyZoomSpan(dialog.SelectionStart(), dialog.SelectionEnd());
    }
}

// Turns the dialog's times back into seconds from the base. With base 1000 and the last record at
// 600, 1100 to 1300 zooms to 100 to 300, while 1000 to 1600 is the whole log and removes the zoom.
// The dialog also holds this widget as its callback, so the empty check is repeated here.
void CLogFrameWidget::ApplyZoomSpan(std::int64_t selectionStart, std::int64_t selectionEnd)
{
    const CLeqData& log = m_frame.Log();
    if (log.RecordCount() == 0) {
        return;
    }
    const std::int64_t base = ZoomBase();
    const std::int64_t last = log.RecordTime(log.RecordCount() - 1);
    if (selectionStart == base && selectionEnd == base + last) {
        m_frame.Unzoom();
    } else {
        m_frame.Zoom(double(selectionStart - base), double(selectionEnd - base));
    }
}

void CLogFrameWidget::OpenPercentileDialog()
{
    LogGraphSettings& settings = m_frame.Settings();
    CShowPercentileDlg dialog(settings.showPercentileN, settings.percentileN, this);
    if (dialog.exec() == QDialog::Accepted) {
        settings.showPercentileN = dialog.ShownFlags();
        settings.percentileN = dialog.PercentileLevels();
        m_frame.Repaint();
    }
}

}  // namespace quorvant
