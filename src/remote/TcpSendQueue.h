#pragma once

#include <QtGlobal>

namespace quorvant::remote {

// What the network stack holds of a connection's outgoing data, from the kernel of this end:
// the bytes not yet acknowledged by the peer, and the receive window the peer advertises. A peer
// whose program reads nothing keeps acknowledging into its own receive buffer, its window
// shrinking, long before anything waits here; the window shows that it takes nothing.
struct TcpSendQueue {
    bool known = false;
    qint64 unacknowledged = 0;  // sent or queued in the kernel, not yet acknowledged
    qint64 peerWindow = 0;      // bytes the peer has room for
};

TcpSendQueue ReadTcpSendQueue(qintptr descriptor);

}  // namespace quorvant::remote
