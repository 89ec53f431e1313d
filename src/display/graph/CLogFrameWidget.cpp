#include "display/graph/CLogFrameWidget.h"

#include <QPainter>

#include "display/graph/CLogFrame.h"

namespace quorvant {

CLogFrameWidget::CLogFrameWidget(CLogFrame& frame, QWidget* parent)
    : QWidget(parent), m_frame(frame)
{
    // The page covers every pixel, so Qt need not erase first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_frame.SetRepaintCallback([this] { update(); });
}

CLogFrameWidget::~CLogFrameWidget()
{
    m_frame.SetRepaintCallback({});
}

void CLogFrameWidget::paintEvent(QPaintEvent* /*event*/)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (m_buffer.size() != pixels) {
        m_buffer = QImage(pixels, QImage::Format_RGB32);
    }
    m_buffer.setDevicePixelRatio(1.0);
    {
        QPainter offscreen(&m_buffer);
        m_frame.Draw(offscreen, {0, 0, pixels.width(), pixels.height()}, false, false);
    }
    m_buffer.setDevicePixelRatio(ratio);
    QPainter window(this);
    window.drawImage(0, 0, m_buffer);
}

}  // namespace quorvant
