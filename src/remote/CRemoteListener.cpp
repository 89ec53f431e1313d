/*
 * Turns accepted descriptors into pending sockets, plain or TLS, and leaves the TLS handshake to a
 * later BeginTls.
 */
#include "remote/CRemoteListener.h"

#include <QSslSocket>

#include <unistd.h>

namespace quorvant::remote {

CRemoteListener::CRemoteListener(std::optional<QSslConfiguration> tls, QObject* parent)
    : QTcpServer(parent), tls_(std::move(tls))
{
}

void CRemoteListener::incomingConnection(qintptr descriptor)
{
    if (!tls_) {
        QTcpServer::incomingConnection(descriptor);
        return;
    }
    auto* socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        ::close(static_cast<int>(descriptor));
        return;
    }
    // Set before the socket is queued, since queueing can lead straight to BeginTls, which starts
    // the handshake with this configuration.
    socket->setSslConfiguration(*tls_);
    addPendingConnection(socket);
}

void CRemoteListener::BeginTls(QTcpSocket* socket) const
{
    if (auto* secure = qobject_cast<QSslSocket*>(socket); secure != nullptr && tls_) {
        secure->startServerEncryption();
    }
}

}  // namespace quorvant::remote
