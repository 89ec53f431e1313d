/*
 * Greys the meter while a text is shown, and passes over a meter already destroyed.
 */
#include "app/services/CDeviceWaitStatus.h"

#include <QWidget>

namespace quorvant {

void CDeviceWaitStatus::Show(const QString& what)
{
    if (m_meter != nullptr) {
        m_meter->setEnabled(what.isEmpty());
    }
    m_line.Show(what);
}

}  // namespace quorvant
