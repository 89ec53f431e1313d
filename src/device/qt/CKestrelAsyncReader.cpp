#include "device/qt/CKestrelAsyncReader.h"

#include <QSocketNotifier>

#include "device/CNorvexKestrel.h"

namespace quorvant {

CKestrelAsyncReader::CKestrelAsyncReader(CNorvexKestrel& kestrel, QObject* parent)
    : QObject(parent), poll_(kestrel)
{
    timer_.setSingleShot(true);
    kestrel.SetCloseObserver([this] { OnClientClosing(); });
    connect(&timer_, &QTimer::timeout, this, &CKestrelAsyncReader::OnTimer);
}

CKestrelAsyncReader::~CKestrelAsyncReader()
{
    poll_.Kestrel().SetCloseObserver(nullptr);
}

void CKestrelAsyncReader::OnClientClosing()
{
    // The socket is about to go; a notifier must never watch a closed descriptor.
    poll_.Cancel();
    notifier_.reset();
    watchedSocket_ = -1;
    timer_.stop();
}

bool CKestrelAsyncReader::Start(bool useTenSecondLogger, std::optional<OctaveGroups> bands,
                                Done done)
{
    if (!poll_.Start(useTenSecondLogger, bands, std::move(done))) {
        return false;
    }
    WatchSocket();
    Rearm();
    return true;
}

void CKestrelAsyncReader::Cancel()
{
    poll_.Cancel();
    Rearm();
}

void CKestrelAsyncReader::WatchSocket()
{
    // A reopened session has a new socket; a notifier must never outlive the one it watches.
    const int socket = poll_.Socket();
    if (socket == watchedSocket_ && notifier_) {
        return;
    }
    notifier_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &CKestrelAsyncReader::OnReadable);
    watchedSocket_ = socket;
}

void CKestrelAsyncReader::OnReadable()
{
    poll_.OnReadable();
    Rearm();
}

void CKestrelAsyncReader::OnTimer()
{
    poll_.OnTimer();
    Rearm();
}

void CKestrelAsyncReader::Rearm()
{
    // Keeps running after a Cancel while the session lives, so the dropped request is still
    // answered or timed out and the next poll may start.
    const long wait = poll_.MillisecondsToNextTimer();
    if (wait < 0) {
        timer_.stop();
        return;
    }
    timer_.start(static_cast<int>(std::min<long>(wait, 60000)));
}

}  // namespace quorvant
