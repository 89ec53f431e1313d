#pragma once

#include <QPointer>

#include <functional>
#include <string>

#include "display/CZoomedWindow.h"
#include "monitor/ISplWindow.h"

namespace quorvant {

// Hands the acquisition cycle's SPL window values to the SPL window, and the device identity to
// both the window's title and the main view's.
class CSplFeed : public ISplWindow {
public:
    using IdentityListener =
        std::function<void(const std::string& name, const std::string& serial)>;

    CSplFeed(CZoomedWindow& window, IdentityListener identity)
        : m_window(&window), m_identity(std::move(identity))
    {
    }

    void UpdateValues(const SplValues& values) override;
    void SetDeviceIdentity(const std::string& name, const std::string& serial) override;
    void ShowAtStartup() override;

private:
    QPointer<CZoomedWindow> m_window;  // a closing program may take the window first
    IdentityListener m_identity;
};

}  // namespace quorvant
