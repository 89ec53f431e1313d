/*
 * Implements an image button that draws its own edges and icon. The state in m_state is the
 * master, and SetState copies it into Qt's checkable and checked flags. Clicks reach it through
 * nextCheckState, while the enter and leave events keep the hover flag that paintEvent reads.
 */
#include "display/CHoverToggleButton.h"

#include <QPainter>
#include <QPalette>

namespace quorvant {

CHoverToggleButton::CHoverToggleButton(QWidget* parent) : QAbstractButton(parent)
{
    // Clicking the button leaves the keyboard focus where it was.
    setFocusPolicy(Qt::NoFocus);
}

void CHoverToggleButton::SetState(int state)
{
    m_state = state;
    // Must precede setChecked, which Qt ignores on a button that is not checkable.
    setCheckable(state != kPushButton);
    setChecked(state == kDown);
    update();
}

void CHoverToggleButton::SetBitmaps(const QIcon& normal, const QIcon& disabled)
{
    m_normal = normal;
    m_disabled = disabled;
    update();
}

void CHoverToggleButton::Enable(bool enabled)
{
    setEnabled(enabled);
    update();
}

// Qt calls this on a click; overriding it makes the flip go through SetState, so m_state and the
// checked flag change together.
void CHoverToggleButton::nextCheckState()
{
    if (m_state != kPushButton) {
        SetState(m_state == kDown ? kUp : kDown);
    }
}

void CHoverToggleButton::enterEvent(QEnterEvent*)
{
    if (isEnabled() && m_state != kDown) {
        m_hover = true;
        update();
    }
}

void CHoverToggleButton::leaveEvent(QEvent*)
{
    // Enabled or not is not asked here, so a hover that began before the button was disabled can
    // still end.
    if (m_hover) {
        m_hover = false;
        update();
    }
}

void CHoverToggleButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    const QRect frame = rect().adjusted(0, 0, -1, -1);
    // isDown covers the time the mouse button is held, so a push button or a raised toggle also
    // looks sunken while pressed. Down wins over hover.
    const bool down = m_state == kDown || isDown();
    if (down) {
        painter.fillRect(rect(), colours.color(QPalette::Midlight));
        painter.setPen(colours.color(QPalette::Dark));
        painter.drawLine(frame.topLeft(), frame.topRight());
        painter.drawLine(frame.topLeft(), frame.bottomLeft());
        painter.setPen(colours.color(QPalette::Light));
        painter.drawLine(frame.bottomLeft(), frame.bottomRight());
        painter.drawLine(frame.topRight(), frame.bottomRight());
    } else if (m_hover) {
        painter.setPen(colours.color(QPalette::Light));
        painter.drawLine(frame.topLeft(), frame.topRight());
        painter.drawLine(frame.topLeft(), frame.bottomLeft());
        painter.setPen(colours.color(QPalette::Dark));
        painter.drawLine(frame.bottomLeft(), frame.bottomRight());
        painter.drawLine(frame.topRight(), frame.bottomRight());
    }
    // Without a disabled image the normal one is used, painted in the icon's disabled mode.
    const QIcon& icon = (!isEnabled() && !m_disabled.isNull()) ? m_disabled : m_normal;
    if (!icon.isNull()) {
        const int offset = down ? 1 : 0;
        // At 28 by 26 pixels the margins leave 22 by 20 for the image, which moves one pixel right
        // and down with the sunken edge.
        const QRect image = rect().adjusted(3, 3, -3, -3).translated(offset, offset);
        icon.paint(&painter, image, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }
}

}  // namespace quorvant
