#pragma once

#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <functional>

#include "remote/HttpRequestHead.h"

namespace quorvant::remote {

// One incoming connection until its request head has been read: bytes are only peeked (so a
// WebSocket upgrade can be handed on with its handshake intact), the head must arrive whole
// within the size limit and the time limit (for TLS counted from before the handshake), and
// nothing may follow it.
class CHttpConnection : public QObject {
public:
    // `trailing`: bytes followed the head (a body or a pipelined request).
    using HeadHandler =
        std::function<void(QTcpSocket* socket, const HttpRequestHead& head, bool trailing)>;
    using Refusal = std::function<void(QTcpSocket* socket, int status)>;

    CHttpConnection(QTcpSocket* socket, int timeoutMs, HeadHandler onHead, Refusal onRefusal,
                    QObject* parent);

private:
    void OnReadyRead();
    void Finish();
    // Ends a connection that cannot be answered.
    void CutOff();

    QPointer<QTcpSocket> socket_;
    QTimer timeout_;
    HeadHandler onHead_;
    Refusal onRefusal_;
    bool done_ = false;
};

}  // namespace quorvant::remote
