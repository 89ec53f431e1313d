/*
 * Passes each call of the SPL window interface on to the zoomed window while that window still
 * exists; the identity reaches the listener even after the window has gone.
 */
#include "app/services/CSplFeed.h"

namespace quorvant {

void CSplFeed::UpdateValues(const SplValues& values)
{
    if (m_window) {
        m_window->UpdateValues(values);
    }
}

void CSplFeed::SetDeviceIdentity(const std::string& name, const std::string& serial)
{
    if (m_window) {
        m_window->SetTitleTexts(QString::fromStdString(name), QString::fromStdString(serial));
    }
    if (m_identity) {
        m_identity(name, serial);
    }
}

void CSplFeed::ShowAtStartup()
{
    if (m_window) {
        m_window->Show(true);
    }
}

}  // namespace quorvant
