#pragma once

#include <QSize>
#include <QString>

#include <memory>

#include "app/services/CDemoDevice.h"
#include "app/shell/CMainFrame.h"

namespace quorvant::bench {

// Before the application object exists: runs offscreen unless a platform was chosen, and points
// the program's settings, caches and session bus at `root`, so a benchmark never touches the
// user's own.
void PrepareDemoEnvironment(const QString& root);

// CPU time the calling thread has used, in seconds.
double ThreadCpuSeconds();
// Runs the program's events for a while; quitting the application would close its window.
void Wait(int milliseconds);

// The desktop program in demo mode, as `quorvant --demo` runs it: the embedded simulated device
// and the main window reading from it, in one process.
class DemoProgram {
public:
    // Starts the device and shows the window at `size`; false, with a message on stderr, when
    // the device does not start.
    bool Start(QSize size);
    CMainFrame& Frame() { return *m_frame; }
    // Restarts reading at `rateMs`, the way a changed reading rate takes effect.
    void ReadAt(unsigned rateMs);

private:
    CDemoDevice m_device;
    std::unique_ptr<CMainFrame> m_frame;
};

}  // namespace quorvant::bench
