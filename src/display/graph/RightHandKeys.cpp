/*
 * Follows the right-hand Shift and Alt keys through an event filter on the application object.
 * Each press or release of a matching key sets or clears its flag, and BothHeld combines the two.
 * The filter only watches and leaves events to the base class.
 */
#include "display/graph/RightHandKeys.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>

namespace quorvant {

RightHandKeys::RightHandKeys(QObject* parent) : QObject(parent)
{
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->installEventFilter(this);
    }
}

RightHandKeys::~RightHandKeys()
{
    // The application object may already be gone when this one is destroyed.
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

bool RightHandKeys::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool down = type == QEvent::KeyPress;
        const quint32 symbol = key->nativeVirtualKey();
        if (symbol == kShiftRight) {
            // Setting rather than counting keeps auto-repeated presses harmless.
            m_shift = down;
        } else if (symbol == kAltRight || symbol == kAltGr || symbol == kMetaRight) {
            m_alt = down;
        }
    } else if (type == QEvent::ApplicationDeactivate) {
        m_shift = m_alt = false;  // releases while another program has the keyboard are not seen
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quorvant
