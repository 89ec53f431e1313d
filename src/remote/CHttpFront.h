#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <functional>

#include "remote/CRequestSlots.h"
#include "remote/HttpRequestHead.h"
#include "remote/RemoteOptions.h"

class QTcpSocket;

namespace quorvant::remote {

class CRemoteListener;

// The front of the program's web servers: listens (with TLS when given a certificate and key),
// admits connections under the request-slot bounds, reads each request head within the time and
// size limits and hands it to the server's handler, which answers with Answer or Refuse. What a
// server serves is its own; how connections are taken, bounded and answered is the same for all.
class CHttpFront : public QObject {
public:
    // `trailing`: bytes followed the head (a body or a pipelined request).
    using HeadHandler =
        std::function<void(QTcpSocket* socket, const HttpRequestHead& head, bool trailing)>;
    using NoticeSink = std::function<void(const QString& line)>;
    // Connections cut off for crowding are told at most this often.
    static constexpr int kCutOffNoticeMs = 60000;

    explicit CHttpFront(HeadHandler onHead, QObject* parent = nullptr);
    ~CHttpFront() override;

    void SetNoticeSink(NoticeSink sink) { notices_ = std::move(sink); }

    // Listens as `options` say; false with a one-line reason (address in use, TLS files
    // unreadable, no usable token).
    bool Start(const RemoteOptions& options, QString& error);
    void Stop();
    bool Running() const { return listener_ != nullptr; }
    quint16 Port() const;
    // The address of `path` with the token, as the user opens it.
    QString Url(const QString& path = QStringLiteral("/")) const;
    const RemoteOptions& Options() const { return options_; }

    // Answers and closes the connection.
    static void Answer(QTcpSocket* socket, int status, const QByteArray& type,
                       const QByteArray& body, const QByteArray& extraHeaders = {});
    static void Refuse(QTcpSocket* socket, int status);
    // The Content-Security-Policy header line of a page: it may run its own script and talk to
    // this server; nothing else, from nowhere else.
    static QByteArray PagePolicy(const QByteArray& page);

private:
    bool LoadTls(QString& error);
    void OnPendingConnections();
    void ReadRequest(QTcpSocket* socket);
    // Gives the slot to the next waiting connection.
    void ReleaseSlot(CRequestSlots::Id id);
    // Ends a connection that waited in vain for a request slot.
    void CutOff(CRequestSlots::Id id);

    HeadHandler onHead_;
    RemoteOptions options_;
    CRemoteListener* listener_ = nullptr;
    QSslConfiguration tls_;
    CRequestSlots slots_{1, 1, 1};
    NoticeSink notices_;
    int cutOffSinceNotice_ = 0;
    QElapsedTimer sinceCutOffNotice_;
};

}  // namespace quorvant::remote
