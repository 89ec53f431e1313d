/*
 * Asks the Linux kernel for a socket's unacknowledged bytes and its peer's window; on other
 * platforms the result stays unknown.
 */
#include "remote/TcpSendQueue.h"

#include <cstddef>

#ifdef __linux__
#include <linux/sockios.h>
#include <netinet/in.h>
#include <linux/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#endif

namespace quorvant::remote {

TcpSendQueue ReadTcpSendQueue(qintptr descriptor)
{
    TcpSendQueue queue;
#ifdef __linux__
    const int fd = static_cast<int>(descriptor);
    int outgoing = 0;
    tcp_info info{};
    socklen_t size = sizeof info;
    // An older kernel may fill in a shorter tcp_info, so the returned size must reach past the
    // window field before it is used.
    if (fd >= 0 && ::ioctl(fd, SIOCOUTQ, &outgoing) == 0 &&
        ::getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
        size >= offsetof(tcp_info, tcpi_snd_wnd) + sizeof info.tcpi_snd_wnd) {
        queue.known = true;
        queue.unacknowledged = outgoing;
        queue.peerWindow = info.tcpi_snd_wnd;
    }
#else
    Q_UNUSED(descriptor);
#endif
    return queue;
}

}  // namespace quorvant::remote
