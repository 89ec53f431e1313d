/*
 * Carries SIGTERM from the signal handler to the event loop through a non-blocking pipe held in a
 * process-wide variable. The constructor sets up pipe, handler and notifier in that order, and the
 * destructor undoes them.
 */
#include "app/shell/CTerminationSignal.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace quorvant {

namespace {

int g_pipe[2] = {-1, -1};

extern "C" void WriteTerminationByte(int)
{
    // The interrupted code may be about to read errno, which write can change.
    const int saved = errno;
    const char byte = 1;
    (void)!::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

CTerminationSignal::CTerminationSignal(std::function<void()> onTerminate, QObject* parent)
    : QObject(parent), m_onTerminate(std::move(onTerminate))
{
    // An open pipe means another instance is watching; this one then stays without a notifier.
    if (g_pipe[0] >= 0 || ::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = &WriteTerminationByte;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    if (::sigaction(SIGTERM, &action, nullptr) != 0) {
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &CTerminationSignal::OnSignalled);
}

CTerminationSignal::~CTerminationSignal()
{
    if (!m_notifier) {
        return;
    }
    // The notifier and the handler go before the descriptors they use are closed.
    m_notifier.reset();
    std::signal(SIGTERM, SIG_DFL);
    ::close(g_pipe[0]);
    ::close(g_pipe[1]);
    g_pipe[0] = g_pipe[1] = -1;
}

void CTerminationSignal::OnSignalled()
{
    char bytes[16];
    // Emptying the pipe merges several signals into one call; the read fails once nothing is left,
    // which ends the loop.
    while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    if (m_onTerminate) {
        m_onTerminate();
    }
}

}  // namespace quorvant
