#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QWebSocketServer>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>

#include "leq/LogRecord.h"
#include "remote/CHttpFront.h"
#include "remote/HttpRequestHead.h"
#include "remote/RemoteOptions.h"

class QTcpServer;
class QTcpSocket;
class QWebSocket;

namespace quorvant {
class CLeqData;
}

namespace quorvant::remote {

class CLiveClient;
class IRemoteSource;

// The remote view: a small read-only web server inside the monitoring process that serves the
// live page, the status and the records of the running log, and pushes readings and closed
// intervals to WebSocket clients. It runs on the thread of the engine it reads, never blocks
// (sockets are buffered, slow clients are bounded and dropped) and only reads what the engine
// already publishes.
class CRemoteServer : public QObject {
public:
    static constexpr int kBroadcastMs = 125;  // at most 8 readings a second
    static constexpr std::size_t kMaxRecordsPerAnswer = 3600;

    // One line about the server's own state for whoever runs it (a log, the terminal).
    using NoticeSink = std::function<void(const QString& line)>;
    static constexpr int kCutOffNoticeMs = CHttpFront::kCutOffNoticeMs;

    explicit CRemoteServer(const IRemoteSource& source, QObject* parent = nullptr);
    ~CRemoteServer() override;

    void SetNoticeSink(NoticeSink sink) { front_.SetNoticeSink(std::move(sink)); }

    // Listens as `options` say; false with a one-line reason (address in use, TLS files
    // unreadable, no usable token).
    bool Start(const RemoteOptions& options, QString& error);
    void Stop();
    // Sends what the clients have not had yet (the last records of a log that just stopped),
    // closes their connections and waits up to `waitMs` for the clients to confirm, then stops.
    void Finish(int waitMs);
    bool Running() const { return front_.Running(); }
    quint16 Port() const;
    // The page's address with the token, as the user opens it.
    QString PageUrl() const;
    int LiveClients() const;

private:
    void OnHead(QTcpSocket* socket, const HttpRequestHead& head, bool trailing);
    void AnswerRecords(QTcpSocket* socket, const HttpRequestHead& head);
    void AcceptLive(QTcpSocket* socket);
    void OnNewWebSocket();
    // The connection a new WebSocket runs on, whose write buffer is the client's queue.
    QTcpSocket* TakeTransport(const QWebSocket& socket);
    void Broadcast();
    void BroadcastRecords();
    void SendNewRecords(const CLeqData& log);
    void SendToAll(const QString& json, bool record);
    bool ReadingsArrive();

    const IRemoteSource& source_;
    CHttpFront front_;
    QWebSocketServer webSockets_;
    std::list<std::unique_ptr<CLiveClient>> clients_;
    QList<QPointer<QTcpSocket>> handedOver_;
    QTimer broadcastTimer_;
    QByteArray page_;
    QByteArray pageSecurityPolicy_;

    // What live clients have been sent of the log.
    struct LogCursor {
        bool live = false;
        std::string path;
        std::uint32_t startTime = 0;
        double leqCorrection = 0.0;
        double levelCorrection = 0.0;
        std::size_t sent = 0;
        LogRecord lastSent{};
    } cursor_;
    std::uint64_t lastReadingCount_ = 0;
    QElapsedTimer sinceReading_;
};

}  // namespace quorvant::remote
