/*
 * Answers page, status and record requests over HTTP and pushes readings and records to WebSocket
 * clients. Each head read by front_ comes to OnHead; a live request goes on through AcceptLive and
 * webSockets_ to OnNewWebSocket, which adds it to clients_. A timer runs Broadcast, which compares
 * the source with lastReadingCount_ and cursor_ and sends what has changed since the last tick.
 * The log's contents are read under its lock.
 */
#include "remote/CRemoteServer.h"

#include <QCoreApplication>
#include <QFile>
#include <QWebSocket>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "leq/CLiveLog.h"
#include "leq/RecordColumns.h"
#include "remote/CHttpFront.h"
#include "remote/CLiveClient.h"
#include "remote/IRemoteSource.h"
#include "remote/RemoteJson.h"
#include "remote/RemoteRoutes.h"

namespace quorvant::remote {

namespace {

// A reading rate of 5 s still counts as arriving.
constexpr int kReadingsFreshMs = 12000;
constexpr int kLiveSendBufferBytes = 64 * 1024;

}  // namespace

// The WebSocket server runs in NonSecureMode even when a certificate is set, because the sockets
// it is given have already been through the front's TLS handshake.
CRemoteServer::CRemoteServer(const IRemoteSource& source, QObject* parent)
    : QObject(parent),
      source_(source),
      front_([this](QTcpSocket* socket, const HttpRequestHead& head, bool trailing) {
          OnHead(socket, head, trailing);
      }),
      webSockets_(QStringLiteral("Quorvant"), QWebSocketServer::NonSecureMode)
{
    connect(&webSockets_, &QWebSocketServer::newConnection, this, &CRemoteServer::OnNewWebSocket);
    connect(&broadcastTimer_, &QTimer::timeout, this, &CRemoteServer::Broadcast);
}

CRemoteServer::~CRemoteServer()
{
    // Destroys the clients while front_, whose options they refer to, still exists, whatever the
    // order of the members.
    Stop();
}

bool CRemoteServer::Start(const RemoteOptions& options, QString& error)
{
    Stop();
    if (!front_.Start(options, error)) {
        return false;
    }
    QFile page(QStringLiteral(":/remote/index.html"));
    page_ = page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray();
    // The policy holds a hash of the page's script, so it has to be built from the same bytes that
    // are served.
    pageSecurityPolicy_ = CHttpFront::PagePolicy(page_);
    webSockets_.setHandshakeTimeout(options.headTimeoutMs);

    const CLiveLog& log = source_.Log();
    CMutexLocker lock(log);
    // The cursor starts at the end of the log, so records already there are not broadcast. With
    // 500 records, sent is 500 and lastSent is a copy of record 499.
    cursor_ = LogCursor{log.IsLive(),
                        log.Path(),
                        log.Header().startTime,
                        log.Header().leqCorrection,
                        log.Header().levelCorrection,
                        log.RecordCount(),
                        {}};
    if (cursor_.sent > 0) {
        cursor_.lastSent = log.BroadbandRecord(cursor_.sent - 1);
    }
    // Taken as the base, so a reading that was there before the start does not pass for a new one
    // at the first tick.
    lastReadingCount_ = source_.Live().readingCount;
    broadcastTimer_.start(kBroadcastMs);
    return true;
}

void CRemoteServer::Stop()
{
    broadcastTimer_.stop();
    clients_.clear();
    front_.Stop();
}

quint16 CRemoteServer::Port() const
{
    return front_.Port();
}

QString CRemoteServer::PageUrl() const
{
    return front_.Url();
}

int CRemoteServer::LiveClients() const
{
    return static_cast<int>(clients_.size());
}

void CRemoteServer::OnHead(QTcpSocket* socket, const HttpRequestHead& head, bool trailing)
{
    const RouteDecision decision = DecideRoute(head, front_.Options().token);
    if (decision.route == RemoteRoute::Refused) {
        CHttpFront::Refuse(socket, decision.status);
        return;
    }
    // Checked after the routing, so a head that DecideRoute refuses keeps its own status even when
    // bytes follow it.
    if (trailing) {
        CHttpFront::Refuse(socket, 400);
        return;
    }
    switch (decision.route) {
        case RemoteRoute::Page:
            CHttpFront::Answer(socket, 200, "text/html; charset=utf-8", page_, pageSecurityPolicy_);
            break;
        case RemoteRoute::Status: {
            const RemoteLive live = source_.Live();
            const CLiveLog& log = source_.Log();
            CMutexLocker lock(log);
            CHttpFront::Answer(
                socket, 200, "application/json",
                QByteArray::fromStdString(StatusJson(live, log, log.IsLive(), ReadingsArrive())));
            break;
        }
        case RemoteRoute::Records:
            AnswerRecords(socket, head);
            break;
        case RemoteRoute::Live:
            AcceptLive(socket);
            break;
        case RemoteRoute::Refused:
            break;
    }
}

void CRemoteServer::AnswerRecords(QTcpSocket* socket, const HttpRequestHead& head)
{
    std::int64_t after = -1;
    if (!SinceParameter(head, &after)) {
        CHttpFront::Refuse(socket, 400);
        return;
    }
    const CLiveLog& log = source_.Log();
    CMutexLocker lock(log);
    // A log that is not live is answered with an empty array and status 200, not with an error.
    const std::string json =
        log.IsLive() ? RecordsJson(log, after, kMaxRecordsPerAnswer) : std::string("[]");
    CHttpFront::Answer(socket, 200, "application/json", QByteArray::fromStdString(json));
}

void CRemoteServer::AcceptLive(QTcpSocket* socket)
{
    // A client that has closed still counts here until the next Broadcast removes it from the
    // list.
    if (static_cast<int>(clients_.size()) >= front_.Options().maxLiveClients) {
        CHttpFront::Refuse(socket, 503);
        return;
    }
    // A small kernel buffer keeps a slow client's backlog in view of its bound instead of
    // hiding megabytes of it in the network stack.
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kLiveSendBufferBytes);
    // The handshake bytes were only peeked; the WebSocket server reads them from here on.
    disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Remembered because QWebSocket does not give out its TCP socket, which CLiveClient needs to
    // measure the backlog and read the client's frames.
    handedOver_.append(socket);
    webSockets_.handleConnection(socket);
    // The request is already in the socket's buffer and the client may send nothing more until it
    // is answered, so the signal is raised by hand to get the handshake read.
    Q_EMIT socket->readyRead();
}

void CRemoteServer::OnNewWebSocket()
{
    while (QWebSocket* raw = webSockets_.nextPendingConnection()) {
        std::unique_ptr<QWebSocket> socket(raw);
        // Looked up while the socket is still held here, as the next statement moves it away. The
        // client gets no parent because the list's unique_ptr owns it.
        QTcpSocket* transport = TakeTransport(*socket);
        clients_.push_back(
            std::make_unique<CLiveClient>(std::move(socket), transport, front_.Options(), nullptr));
    }
}

// Finds the TCP socket under a WebSocket by its peer address and port; two clients on one machine
// share the address but differ in the port. Entries whose socket is gone are removed on the way.
// Without a match the result is null, and CLiveClient then reports a backlog of 0 and leaves
// reading to the QWebSocket.
QTcpSocket* CRemoteServer::TakeTransport(const QWebSocket& socket)
{
    QTcpSocket* found = nullptr;
    handedOver_.removeIf([&](const QPointer<QTcpSocket>& transport) {
        if (!transport) {
            return true;
        }
        if (transport->peerPort() == socket.peerPort() &&
            transport->peerAddress() == socket.peerAddress()) {
            found = transport;
            return true;
        }
        return false;
    });
    return found;
}

bool CRemoteServer::ReadingsArrive()
{
    // False until Broadcast has seen a first new reading. A reading 11 s old still counts, one 12
    // s old does not.
    return sinceReading_.isValid() && sinceReading_.elapsed() < kReadingsFreshMs;
}

void CRemoteServer::Broadcast()
{
    const RemoteLive live = source_.Live();
    // Only a change of the count matters, so readings between two ticks collapse into the latest:
    // going from 7 to 10 sends one message.
    if (live.readingCount != lastReadingCount_) {
        lastReadingCount_ = live.readingCount;
        sinceReading_.restart();
        SendToAll(QString::fromStdString(ReadingJson(live)), false);
    }
    BroadcastRecords();
    // The one place where dropped clients leave the list. A failed SendRecord only marks its
    // client closed, so SendToAll can walk the list undisturbed. Asking each open client here also
    // catches one that stalls while nothing is being sent.
    clients_.remove_if([](const std::unique_ptr<CLiveClient>& client) {
        return client->DropIfBehind() || client->Closed();
    });
}

void CRemoteServer::BroadcastRecords()
{
    const CLiveLog& log = source_.Log();
    CMutexLocker lock(log);
    const LogHeader& header = log.Header();
    const bool live = log.IsLive();
    // The start time is compared too, so a new log written under the same path is noticed.
    const bool sameLog = log.Path() == cursor_.path && header.startTime == cursor_.startTime;
    // Also on the tick the log stopped: its last records still go out.
    if (cursor_.live && sameLog) {
        SendNewRecords(log);
    }
    if (live != cursor_.live || !sameLog) {
        // Starting again from 0 sends a newly live log whole: with 3 records, clients get the log
        // event and then records 0, 1 and 2.
        cursor_ = LogCursor{
            live, log.Path(), header.startTime, header.leqCorrection, header.levelCorrection,
            0,    {}};
        // Sent as a record although it is an event, because a reading may be skipped for a slow
        // client and this must not be.
        SendToAll(QString::fromStdString(LogEventJson(log, live)), true);
        if (live) {
            SendNewRecords(log);
        }
    } else if (header.leqCorrection != cursor_.leqCorrection ||
               header.levelCorrection != cursor_.levelCorrection) {
        // A correction change rewrote every record: clients fetch them again.
        cursor_.leqCorrection = header.leqCorrection;
        cursor_.levelCorrection = header.levelCorrection;
        SendToAll(QString::fromStdString(LogEventJson(log, live)), true);
    }
}

void CRemoteServer::SendNewRecords(const CLeqData& log)
{
    const std::size_t count = log.RecordCount();
    if (count <= cursor_.sent) {
        cursor_.sent = count;
        return;
    }
    const RecordColumns columns(log);
    const auto lead = [](std::size_t i, bool revised) {
        return "\"type\":\"record\",\"index\":" + std::to_string(i) +
               (revised ? ",\"revised\":true" : "");
    };
    // An interval boundary off the grid rebuilds the record before the newest one.
    if (cursor_.sent > 0) {
        const LogRecord previous = log.BroadbandRecord(cursor_.sent - 1);
        // Say 10 records were sent and the log now has 12. Record 9 is compared with the copy kept
        // when it was sent and, if it differs, goes out again marked as revised, ahead of records
        // 10 and 11.
        if (std::memcmp(&previous, &cursor_.lastSent, sizeof previous) != 0) {
            SendToAll(QString::fromStdString(
                          RecordJson(columns, cursor_.sent - 1, lead(cursor_.sent - 1, true))),
                      true);
        }
    }
    for (std::size_t i = cursor_.sent; i < count; ++i) {
        SendToAll(QString::fromStdString(RecordJson(columns, i, lead(i, false))), true);
    }
    cursor_.sent = count;
    // The count is above the old cursor here, so it is at least 1 and the subtraction cannot wrap.
    cursor_.lastSent = log.BroadbandRecord(count - 1);
}

void CRemoteServer::Finish(int waitMs)
{
    if (!Running()) {
        return;
    }
    // Sends what has come since the last tick, as nothing can follow the close frame.
    Broadcast();
    for (const auto& client : clients_) {
        client->Close();
    }
    QElapsedTimer waited;
    waited.start();
    // Each client answers the close frame once it has read everything before it; ending the
    // connections sooner could discard what it has not read yet.
    const auto open = [this] {
        return std::any_of(clients_.begin(), clients_.end(),
                           [](const auto& client) { return !client->Closed(); });
    };
    // The timer still runs in these events, so Broadcast may remove clients meanwhile; open()
    // therefore walks the list afresh on each pass, and an empty list ends the wait. Clients still
    // open after waitMs are cut off by Stop.
    while (open() && waited.elapsed() < waitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    Stop();
}

void CRemoteServer::SendToAll(const QString& json, bool record)
{
    for (const auto& client : clients_) {
        if (record) {
            client->SendRecord(json);
        } else {
            client->SendReading(json);
        }
    }
}

}  // namespace quorvant::remote
