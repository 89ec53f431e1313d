#include "remote/CRemoteServer.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QWebSocket>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/RegularFile.h"
#include "leq/CLiveLog.h"
#include "leq/RecordColumns.h"
#include "remote/AccessToken.h"
#include "remote/CHttpConnection.h"
#include "remote/CLiveClient.h"
#include "remote/CRemoteListener.h"
#include "remote/IRemoteSource.h"
#include "remote/RemoteJson.h"
#include "remote/RemoteRoutes.h"
#include "remote/TlsKeyPair.h"

namespace quorvant::remote {

namespace {

// A reading rate of 5 s still counts as arriving.
constexpr int kReadingsFreshMs = 12000;
// An answer the client does not take within this time is abandoned.
constexpr int kAnswerTimeoutMs = 30000;
constexpr int kLiveSendBufferBytes = 64 * 1024;
// What a connection waiting for its request slot may have sent meanwhile: a request head or a
// TLS hello, no more.
constexpr qint64 kWaitingReadBufferBytes = 32 * 1024;

QByteArray ScriptHashSource(const QByteArray& page)
{
    const qsizetype open = page.indexOf("<script>");
    const qsizetype close = page.indexOf("</script>");
    if (open < 0 || close < open) {
        return "'none'";
    }
    const QByteArray script = page.mid(open + 8, close - open - 8);
    return "'sha256-" + QCryptographicHash::hash(script, QCryptographicHash::Sha256).toBase64() +
           "'";
}

// The page may run its own script and talk to this server; nothing else, from nowhere else.
QByteArray PagePolicy(const QByteArray& page)
{
    return "Content-Security-Policy: default-src 'none'; script-src " + ScriptHashSource(page) +
           "; style-src 'unsafe-inline'; connect-src 'self'; img-src 'self' data:; "
           "base-uri 'none'; form-action 'none'; frame-ancestors 'none'\r\n";
}

// A certificate chain or a key is a few kilobytes.
constexpr std::size_t kLongestPemFile = 1024 * 1024;

// The file's bytes; false with the reason (a FIFO or a device is refused, not read).
bool ReadPem(const QString& path, QByteArray& pem, QString& reason)
{
    std::string bytes;
    std::string why;
    if (!ReadRegularFile(QFile::encodeName(path).toStdString(), kLongestPemFile, bytes, why)) {
        reason = QString::fromStdString(why);
        return false;
    }
    pem = QByteArray::fromStdString(bytes);
    reason = QStringLiteral("it is empty");
    return !pem.isEmpty();
}

QSslKey ParseKey(const QByteArray& pem)
{
    for (QSsl::KeyAlgorithm algorithm : {QSsl::Rsa, QSsl::Ec, QSsl::Dsa}) {
        QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull()) {
            return key;
        }
    }
    return {};
}

// One source for the slot bound: an IPv4 peer reached over a dual-stack socket counts as itself.
QByteArray AddressKey(const QHostAddress& address)
{
    bool isIpv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIpv4);
    return (isIpv4 ? QHostAddress(ipv4) : address).toString().toLatin1();
}

// Whether the bytes so far hold a whole request head (or more than one may have).
bool HeadArrived(QTcpSocket& socket)
{
    HttpRequestHead head;
    qsizetype length = 0;
    return ParseRequestHead(socket.peek(kMaxRequestHeadBytes + 1), head, length) !=
           HeadParse::Incomplete;
}

CRequestSlots::Id SlotId(const QTcpSocket* socket)
{
    return reinterpret_cast<CRequestSlots::Id>(socket);
}

}  // namespace

CRemoteServer::CRemoteServer(const IRemoteSource& source, QObject* parent)
    : QObject(parent),
      source_(source),
      webSockets_(QStringLiteral("Quorvant"), QWebSocketServer::NonSecureMode)
{
    connect(&webSockets_, &QWebSocketServer::newConnection, this, &CRemoteServer::OnNewWebSocket);
    connect(&broadcastTimer_, &QTimer::timeout, this, &CRemoteServer::Broadcast);
}

CRemoteServer::~CRemoteServer()
{
    Stop();
}

bool CRemoteServer::Start(const RemoteOptions& options, QString& error)
{
    Stop();
    options_ = options;
    if (!IsUsableToken(options_.token)) {
        error = QStringLiteral("the access token is not usable");
        return false;
    }
    const bool tls = !options_.certificateFile.isEmpty() || !options_.keyFile.isEmpty();
    if (tls && !LoadTls(error)) {
        return false;
    }
    auto* listener = new CRemoteListener(tls ? std::optional(tls_) : std::nullopt, this);
    if (!listener->listen(options_.address, options_.port)) {
        error = QStringLiteral("cannot listen on %1 port %2: %3")
                    .arg(options_.address.toString())
                    .arg(options_.port)
                    .arg(listener->errorString());
        delete listener;
        return false;
    }
    slots_ = CRequestSlots(options_.maxOpenRequests, options_.maxRequestsPerAddress,
                           options_.maxWaitingRequests);
    cutOffSinceNotice_ = 0;
    sinceCutOffNotice_.invalidate();
    listener_ = listener;
    connect(listener_, &QTcpServer::pendingConnectionAvailable, this,
            &CRemoteServer::OnPendingConnections);

    QFile page(QStringLiteral(":/remote/index.html"));
    page_ = page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray();
    pageSecurityPolicy_ = PagePolicy(page_);
    webSockets_.setHandshakeTimeout(options_.headTimeoutMs);

    const CLiveLog& log = source_.Log();
    CMutexLocker lock(log);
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
    lastReadingCount_ = source_.Live().readingCount;
    broadcastTimer_.start(kBroadcastMs);
    return true;
}

bool CRemoteServer::LoadTls(QString& error)
{
    QByteArray certificatePem;
    QByteArray keyPem;
    if (options_.certificateFile.isEmpty() || options_.keyFile.isEmpty()) {
        error = QStringLiteral("TLS needs both a certificate file and a key file");
        return false;
    }
    QString reason;
    if (!ReadPem(options_.certificateFile, certificatePem, reason)) {
        error = QStringLiteral("cannot read the certificate file %1: %2")
                    .arg(options_.certificateFile, reason);
        return false;
    }
    if (!ReadPem(options_.keyFile, keyPem, reason)) {
        error = QStringLiteral("cannot read the key file %1: %2").arg(options_.keyFile, reason);
        return false;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certificatePem, QSsl::Pem);
    const QSslKey key = ParseKey(keyPem);
    if (chain.isEmpty() || key.isNull()) {
        error = QStringLiteral(
            "the certificate or key file holds no PEM certificate or key "
            "(encrypted keys are not supported)");
        return false;
    }
    if (!KeyFitsCertificate(certificatePem, keyPem)) {
        error = QStringLiteral("the key file %1 is not the key of the certificate in %2")
                    .arg(options_.keyFile, options_.certificateFile);
        return false;
    }
    tls_ = QSslConfiguration::defaultConfiguration();
    tls_.setLocalCertificateChain(chain);
    tls_.setPrivateKey(key);
    tls_.setPeerVerifyMode(QSslSocket::VerifyNone);
    return true;
}

void CRemoteServer::Stop()
{
    broadcastTimer_.stop();
    clients_.clear();
    if (listener_) {
        listener_->close();
        delete listener_;
        listener_ = nullptr;
    }
}

quint16 CRemoteServer::Port() const
{
    return listener_ ? listener_->serverPort() : 0;
}

QString CRemoteServer::PageUrl() const
{
    const bool tls = listener_ != nullptr && listener_->Secure();
    QHostAddress host = options_.address;
    QString hostText = host.toString();
    if (host.protocol() == QAbstractSocket::IPv6Protocol) {
        hostText = QLatin1Char('[') + hostText + QLatin1Char(']');
    }
    return QStringLiteral("%1://%2:%3/?token=%4")
        .arg(tls ? QStringLiteral("https") : QStringLiteral("http"), hostText)
        .arg(Port())
        .arg(options_.token);
}

int CRemoteServer::LiveClients() const
{
    return static_cast<int>(clients_.size());
}

void CRemoteServer::OnPendingConnections()
{
    while (QTcpSocket* socket = listener_->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        const CRequestSlots::Id id = SlotId(socket);
        connect(socket, &QObject::destroyed, this, [this, id] { ReleaseSlot(id); });
        const CRequestSlots::Admission admission =
            slots_.Admit(id, AddressKey(socket->peerAddress()));
        for (const CRequestSlots::Id givenUp : admission.givenUp) {
            CutOff(givenUp);
        }
        if (admission.served) {
            ReadRequest(socket);
            continue;
        }
        // Held until a slot comes free, and no longer than a request may take. A plain request
        // that arrives whole meanwhile needs no slot: it is answered at once.
        socket->setReadBufferSize(kWaitingReadBufferBytes);
        if (!listener_->Secure()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, id] {
                if (slots_.Waits(id) && HeadArrived(*socket)) {
                    slots_.Release(id);
                    ReadRequest(socket);
                }
            });
        }
        QTimer::singleShot(options_.headTimeoutMs, socket, [this, id] {
            if (slots_.Waits(id)) {
                CutOff(id);
            }
        });
    }
}

void CRemoteServer::ReadRequest(QTcpSocket* socket)
{
    const CRequestSlots::Id id = SlotId(socket);
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    if (socket->state() != QAbstractSocket::ConnectedState) {
        socket->deleteLater();  // gave up while it waited; its slot goes on when it is gone
        return;
    }
    socket->setReadBufferSize(0);
    listener_->BeginTls(socket);
    // The slot is given back as soon as the head is read: answering costs no slot.
    new CHttpConnection(
        socket, options_.headTimeoutMs,
        [this, id](QTcpSocket* s, const HttpRequestHead& head, bool trailing) {
            ReleaseSlot(id);
            OnHead(s, head, trailing);
        },
        [this, id](QTcpSocket* s, int status) {
            ReleaseSlot(id);
            Refuse(s, status);
        },
        this);
}

void CRemoteServer::ReleaseSlot(CRequestSlots::Id id)
{
    if (const std::optional<CRequestSlots::Id> next = slots_.Release(id)) {
        // Every id in the slots belongs to a living socket: a socket leaves them when it is
        // destroyed.
        ReadRequest(reinterpret_cast<QTcpSocket*>(*next));
    }
}

void CRemoteServer::CutOff(CRequestSlots::Id id)
{
    auto* socket = reinterpret_cast<QTcpSocket*>(id);
    slots_.Release(id);
    const QString address = QString::fromLatin1(AddressKey(socket->peerAddress()));
    socket->abort();
    socket->deleteLater();
    ++cutOffSinceNotice_;
    if (sinceCutOffNotice_.isValid() && sinceCutOffNotice_.elapsed() < kCutOffNoticeMs) {
        return;
    }
    if (notices_) {
        notices_(QStringLiteral("remote view: %1 connection(s) cut off that waited too long for "
                                "a request slot (the last from %2); told at most once a minute")
                     .arg(cutOffSinceNotice_)
                     .arg(address));
    }
    cutOffSinceNotice_ = 0;
    sinceCutOffNotice_.start();
}

void CRemoteServer::OnHead(QTcpSocket* socket, const HttpRequestHead& head, bool trailing)
{
    const RouteDecision decision = DecideRoute(head, options_.token);
    if (decision.route == RemoteRoute::Refused) {
        Refuse(socket, decision.status);
        return;
    }
    if (trailing) {
        Refuse(socket, 400);
        return;
    }
    switch (decision.route) {
        case RemoteRoute::Page:
            Answer(socket, 200, "text/html; charset=utf-8", page_, pageSecurityPolicy_);
            break;
        case RemoteRoute::Status: {
            const RemoteLive live = source_.Live();
            const CLiveLog& log = source_.Log();
            CMutexLocker lock(log);
            Answer(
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
    const QByteArray sinceText = QueryValue(head.query, "since");
    bool valid = true;
    const double since = sinceText.isEmpty() ? -1.0 : sinceText.toDouble(&valid);
    if (!valid || !std::isfinite(since)) {
        Refuse(socket, 400);
        return;
    }
    // Record times are 32-bit: a larger number asks for nothing, and must not wrap round to a
    // negative one that asks for everything.
    constexpr double kAfterEveryRecord = 4294967296.0;
    const auto after =
        static_cast<std::int64_t>(std::clamp(std::floor(since), -1.0, kAfterEveryRecord));
    const CLiveLog& log = source_.Log();
    CMutexLocker lock(log);
    const std::string json =
        log.IsLive() ? RecordsJson(log, after, kMaxRecordsPerAnswer) : std::string("[]");
    Answer(socket, 200, "application/json", QByteArray::fromStdString(json));
}

void CRemoteServer::Answer(QTcpSocket* socket, int status, const QByteArray& type,
                           const QByteArray& body, const QByteArray& extraHeaders)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + ReasonPhrase(status) +
                      "\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\nCache-Control: no-store\r\n"
                      "X-Content-Type-Options: nosniff\r\nReferrer-Policy: no-referrer\r\n";
    if (!type.isEmpty()) {
        head += "Content-Type: " + type + "\r\n";
    }
    socket->write(head + extraHeaders + "\r\n" + body);
    socket->disconnectFromHost();
    QTimer::singleShot(kAnswerTimeoutMs, socket, [socket] { socket->abort(); });
}

void CRemoteServer::Refuse(QTcpSocket* socket, int status)
{
    QByteArray headers;
    if (status == 401) {
        headers = "WWW-Authenticate: Bearer\r\n";
    } else if (status == 405) {
        headers = "Allow: GET\r\n";
    }
    Answer(socket, status, {}, {}, headers);
}

void CRemoteServer::AcceptLive(QTcpSocket* socket)
{
    if (static_cast<int>(clients_.size()) >= options_.maxLiveClients) {
        Refuse(socket, 503);
        return;
    }
    // A small kernel buffer keeps a slow client's backlog in view of its bound instead of
    // hiding megabytes of it in the network stack.
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, kLiveSendBufferBytes);
    // The handshake bytes were only peeked; the WebSocket server reads them from here on.
    disconnect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    handedOver_.append(socket);
    webSockets_.handleConnection(socket);
    Q_EMIT socket->readyRead();
}

void CRemoteServer::OnNewWebSocket()
{
    while (QWebSocket* raw = webSockets_.nextPendingConnection()) {
        std::unique_ptr<QWebSocket> socket(raw);
        QTcpSocket* transport = TakeTransport(*socket);
        clients_.push_back(
            std::make_unique<CLiveClient>(std::move(socket), transport, options_, nullptr));
    }
}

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
    return sinceReading_.isValid() && sinceReading_.elapsed() < kReadingsFreshMs;
}

void CRemoteServer::Broadcast()
{
    const RemoteLive live = source_.Live();
    if (live.readingCount != lastReadingCount_) {
        lastReadingCount_ = live.readingCount;
        sinceReading_.restart();
        SendToAll(QString::fromStdString(ReadingJson(live)), false);
    }
    BroadcastRecords();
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
    const bool sameLog = log.Path() == cursor_.path && header.startTime == cursor_.startTime;
    // Also on the tick the log stopped: its last records still go out.
    if (cursor_.live && sameLog) {
        SendNewRecords(log);
    }
    if (live != cursor_.live || !sameLog) {
        cursor_ = LogCursor{
            live, log.Path(), header.startTime, header.leqCorrection, header.levelCorrection,
            0,    {}};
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
    cursor_.lastSent = log.BroadbandRecord(count - 1);
}

void CRemoteServer::Finish(int waitMs)
{
    if (!Running()) {
        return;
    }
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
