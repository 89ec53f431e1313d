#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "device/CKestrelLevelPoll.h"

class QSocketNotifier;

namespace quorvant {

class CNorvexKestrel;

// Runs the acquisition cycle's device poll on the Qt event loop, so a dead or slow device
// never blocks the user-interface thread: the session's socket is watched with a notifier and
// the library's timeouts are kept by a single-shot timer. The callback runs on the thread that
// owns this object, after the poll has finished.
class CKestrelAsyncReader : public QObject {
public:
    using Done = CKestrelLevelPoll::Done;

    explicit CKestrelAsyncReader(CNorvexKestrel& kestrel, QObject* parent = nullptr);
    ~CKestrelAsyncReader() override;

    // False when the client has no session or no further reading may go out now (see
    // CKestrelLevelPoll::CanStart).
    bool Start(bool useTenSecondLogger, std::optional<OctaveGroups> bands, Done done);
    // The callbacks of the readings on their way are never called. Closing the client cancels
    // too.
    void Cancel();
    bool IsPending() const { return poll_.IsPending(); }
    bool CanStart() const { return poll_.CanStart(); }

private:
    void WatchSocket();
    void OnReadable();
    void OnTimer();
    void Rearm();
    void OnClientClosing();

    CKestrelLevelPoll poll_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int watchedSocket_ = -1;
    QTimer timer_;
};

}  // namespace quorvant
