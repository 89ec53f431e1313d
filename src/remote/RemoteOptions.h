#pragma once

#include <QHostAddress>
#include <QString>

namespace quorvant::remote {

// How the remote view listens and whom it serves.
struct RemoteOptions {
    QHostAddress address = QHostAddress(QHostAddress::LocalHost);
    quint16 port = 0;  // 0: any free port
    QString token;
    // Both or neither: the server then speaks TLS only.
    QString certificateFile;
    QString keyFile;

    // Limits that keep a greedy or stalled client from costing the monitoring process.
    int maxLiveClients = 64;
    // Connections whose request head (and TLS handshake) is being read, in all and from one
    // address, and connections waiting unread for such a slot (see CRequestSlots).
    int maxOpenRequests = 128;
    int maxRequestsPerAddress = 16;
    int maxWaitingRequests = 512;
    // From the connection to its whole request head, the TLS handshake included.
    int headTimeoutMs = 10000;
    // A live client whose unsent data grows past this is dropped; records are never skipped,
    // so this bounds the memory one client can hold.
    qint64 clientBacklogBytes = 256 * 1024;
    // Readings are skipped (the next one replaces them) while this much is still unsent.
    qint64 readingSkipBytes = 16 * 1024;
    // A live client with unsent data that takes nothing for this long is dropped.
    int stallMs = 15000;
};

}  // namespace quorvant::remote
