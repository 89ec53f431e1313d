#pragma once

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace quorvant {

// Turns SIGTERM (logout, shutdown, a service manager) into a call on the event loop's thread.
// The handler only writes a byte into a pipe, which is all a signal handler may safely do; a
// socket notifier on the pipe's other end makes the call. One at a time per process.
class CTerminationSignal : public QObject {
public:
    explicit CTerminationSignal(std::function<void()> onTerminate, QObject* parent = nullptr);
    ~CTerminationSignal() override;

    // False when the pipe or the handler could not be set up (the signal keeps its default).
    bool Watching() const { return m_notifier != nullptr; }

private:
    void OnSignalled();

    std::function<void()> m_onTerminate;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

}  // namespace quorvant
