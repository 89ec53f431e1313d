/*
 * Waits for one request head on an accepted socket, then passes the socket to the head handler or
 * the refusal handler, or aborts it. Incoming data, the deadline and a disconnect all end in
 * Finish, where done_ lets only the first one through.
 */
#include "remote/CHttpConnection.h"

#include <QSslSocket>

namespace quorvant::remote {

CHttpConnection::CHttpConnection(QTcpSocket* socket, int timeoutMs, HeadHandler onHead,
                                 Refusal onRefusal, QObject* parent)
    : QObject(parent), socket_(socket), onHead_(std::move(onHead)), onRefusal_(std::move(onRefusal))
{
    connect(socket, &QTcpSocket::readyRead, this, &CHttpConnection::OnReadyRead);
    connect(socket, &QTcpSocket::disconnected, this, &CHttpConnection::Finish);
    if (auto* secure = qobject_cast<QSslSocket*>(socket)) {
        // A handshake that failed ends the connection; nothing can be answered on it.
        connect(secure, &QAbstractSocket::errorOccurred, this, [this, secure] {
            if (!done_ && !secure->isEncrypted()) {
                CutOff();
            }
        });
    }
    timeout_.setSingleShot(true);
    connect(&timeout_, &QTimer::timeout, this, [this] {
        const auto* secure = qobject_cast<const QSslSocket*>(socket_.data());
        if (secure != nullptr && !secure->isEncrypted()) {
            CutOff();  // still in its handshake: an answer could not even be sent
            return;
        }
        if (!done_ && socket_) {
            onRefusal_(socket_, 408);
        }
        Finish();
    });
    timeout_.start(timeoutMs);
    // Bytes that came in before the connect raise no readyRead of their own. The call is queued so
    // that no handler runs inside the constructor.
    if (socket->bytesAvailable() > 0) {
        QMetaObject::invokeMethod(this, &CHttpConnection::OnReadyRead, Qt::QueuedConnection);
    }
}

void CHttpConnection::OnReadyRead()
{
    if (done_ || !socket_) {
        return;
    }
    const QByteArray bytes = socket_->peek(kMaxRequestHeadBytes + 1);
    HttpRequestHead head;
    qsizetype headLength = 0;
    switch (ParseRequestHead(bytes, head, headLength)) {
        case HeadParse::Incomplete:
            // The timer is not restarted, so a head sent in small pieces still has to fit in the
            // one deadline.
            return;
        case HeadParse::TooLarge:
            onRefusal_(socket_, 431);
            break;
        case HeadParse::Malformed:
            onRefusal_(socket_, 400);
            break;
        case HeadParse::Complete:
            // Must come before the handler: a WebSocket hand-over emits readyRead on this socket,
            // which would otherwise enter this method again while done_ is still false.
            socket_->disconnect(this);
            // The peek consumed nothing, so the head still counts: 125 bytes available after a
            // 120-byte head means trailing data.
            onHead_(socket_, head, socket_->bytesAvailable() > headLength);
            break;
    }
    Finish();
}

void CHttpConnection::CutOff()
{
    if (socket_) {
        socket_->abort();
        socket_->deleteLater();
    }
    Finish();
}

void CHttpConnection::Finish()
{
    if (done_) {
        return;
    }
    done_ = true;
    timeout_.stop();
    if (socket_) {
        socket_->disconnect(this);
    }
    deleteLater();
}

}  // namespace quorvant::remote
