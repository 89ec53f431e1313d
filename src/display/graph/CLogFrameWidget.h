#pragma once

#include <QImage>
#include <QWidget>

namespace quorvant {

class CLogFrame;

// The on-screen face of the log graph page: paints the page through an image of its own size,
// copied in one transfer, and coalesces the page's repaint requests into Qt's update.
class CLogFrameWidget : public QWidget {
public:
    // Takes over the page's repaint callback; the page must outlive the widget.
    explicit CLogFrameWidget(CLogFrame& frame, QWidget* parent = nullptr);
    ~CLogFrameWidget() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CLogFrame& m_frame;
    QImage m_buffer;
};

}  // namespace quorvant
