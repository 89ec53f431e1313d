#pragma once

#include <QSslConfiguration>
#include <QTcpServer>

#include <optional>

namespace quorvant::remote {

// The remote view's listening socket. Every accepted connection is handed on at once, with TLS
// as a socket whose handshake the server starts when it gives the connection a request slot;
// the handshake then runs under the same deadline and slot bound as reading the request, so a
// peer that never says hello holds up nobody and the accept loop never waits for a handshake.
class CRemoteListener : public QTcpServer {
public:
    explicit CRemoteListener(std::optional<QSslConfiguration> tls, QObject* parent = nullptr);

    bool Secure() const { return tls_.has_value(); }
    // Starts the TLS handshake on a connection this listener accepted (nothing without TLS).
    void BeginTls(QTcpSocket* socket) const;

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    std::optional<QSslConfiguration> tls_;
};

}  // namespace quorvant::remote
