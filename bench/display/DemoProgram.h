#pragma once

#include <QSize>
#include <QString>

#include <memory>

#include "app/CDemoDevice.h"
#include "app/CMainFrame.h"

namespace quorvant::bench {

// Before the application object exists: runs offscreen unless a platform was chosen, and points
// the program's settings, caches and session bus at `root`, so a benchmark never touches the
// user's own.
void PrepareDemoEnvironment(const QString& root);

// The desktop program in demo mode, as `quorvant --demo` runs it: the embedded simulated device
// and the main window reading from it, in one process.
class DemoProgram {
public:
    // Starts the device and shows the window at `size`; false, with a message on stderr, when
    // the device does not start.
    bool Start(QSize size);
    CMainFrame& Frame() { return *m_frame; }

private:
    CDemoDevice m_device;
    std::unique_ptr<CMainFrame> m_frame;
};

}  // namespace quorvant::bench
