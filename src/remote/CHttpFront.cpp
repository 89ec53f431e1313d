#include "remote/CHttpFront.h"

#include <QCryptographicHash>
#include <QFile>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

#include <string>

#include "core/RegularFile.h"
#include "remote/AccessToken.h"
#include "remote/CHttpConnection.h"
#include "remote/CRemoteListener.h"
#include "remote/RemoteRoutes.h"
#include "remote/TlsKeyPair.h"

namespace quorvant::remote {

namespace {

// An answer the client does not take within this time is abandoned.
constexpr int kAnswerTimeoutMs = 30000;
// Connections the kernel completes and keeps for the server before it takes them in. A crowd of
// hundreds that reconnects at once outruns the event loop on a busy machine; with a short queue
// the kernel then drops the connection attempts of everyone else, who try again only a second or
// more later. The kernel bounds it further (net.core.somaxconn).
constexpr int kListenBacklog = 4096;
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

}  // namespace

QByteArray CHttpFront::PagePolicy(const QByteArray& page)
{
    return "Content-Security-Policy: default-src 'none'; script-src " + ScriptHashSource(page) +
           "; style-src 'unsafe-inline'; connect-src 'self'; img-src 'self' data:; "
           "base-uri 'none'; form-action 'none'; frame-ancestors 'none'\r\n";
}

namespace {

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

CHttpFront::CHttpFront(HeadHandler onHead, QObject* parent)
    : QObject(parent), onHead_(std::move(onHead))
{
}

CHttpFront::~CHttpFront()
{
    Stop();
}

bool CHttpFront::Start(const RemoteOptions& options, QString& error)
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
    listener->setListenBacklogSize(kListenBacklog);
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
            &CHttpFront::OnPendingConnections);

    return true;
}

void CHttpFront::Stop()
{
    if (listener_) {
        listener_->close();
        delete listener_;
        listener_ = nullptr;
    }
}

quint16 CHttpFront::Port() const
{
    return listener_ ? listener_->serverPort() : 0;
}

QString CHttpFront::Url(const QString& path) const
{
    const bool tls = listener_ != nullptr && listener_->Secure();
    QHostAddress host = options_.address;
    QString hostText = host.toString();
    if (host.protocol() == QAbstractSocket::IPv6Protocol) {
        hostText = QLatin1Char('[') + hostText + QLatin1Char(']');
    }
    return QStringLiteral("%1://%2:%3%4?token=%5")
        .arg(tls ? QStringLiteral("https") : QStringLiteral("http"), hostText)
        .arg(Port())
        .arg(path, options_.token);
}

bool CHttpFront::LoadTls(QString& error)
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

void CHttpFront::OnPendingConnections()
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

void CHttpFront::ReadRequest(QTcpSocket* socket)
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
            onHead_(s, head, trailing);
        },
        [this, id](QTcpSocket* s, int status) {
            ReleaseSlot(id);
            Refuse(s, status);
        },
        this);
}

void CHttpFront::ReleaseSlot(CRequestSlots::Id id)
{
    if (const std::optional<CRequestSlots::Id> next = slots_.Release(id)) {
        // Every id in the slots belongs to a living socket: a socket leaves them when it is
        // destroyed.
        ReadRequest(reinterpret_cast<QTcpSocket*>(*next));
    }
}

void CHttpFront::CutOff(CRequestSlots::Id id)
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

void CHttpFront::Answer(QTcpSocket* socket, int status, const QByteArray& type,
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

void CHttpFront::Refuse(QTcpSocket* socket, int status)
{
    QByteArray headers;
    if (status == 401) {
        headers = "WWW-Authenticate: Bearer\r\n";
    } else if (status == 405) {
        headers = "Allow: GET\r\n";
    }
    Answer(socket, status, {}, {}, headers);
}

}  // namespace quorvant::remote
