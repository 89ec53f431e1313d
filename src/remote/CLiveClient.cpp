#include "remote/CLiveClient.h"

#include "remote/RemoteOptions.h"

namespace quorvant::remote {

namespace {

// Live clients send nothing worth reading; a large message is refused by the socket.
constexpr qint64 kMaxIncomingMessage = 1024;

}  // namespace

CLiveClient::CLiveClient(std::unique_ptr<QWebSocket> socket, QTcpSocket* transport,
                         const RemoteOptions& options, QObject* parent)
    : QObject(parent), socket_(std::move(socket)), transport_(transport), options_(options)
{
    socket_->setMaxAllowedIncomingFrameSize(kMaxIncomingMessage);
    socket_->setMaxAllowedIncomingMessageSize(kMaxIncomingMessage);
    connect(socket_.get(), &QWebSocket::disconnected, this, [this] { closed_ = true; });
    if (transport_) {
        connect(transport_, &QTcpSocket::bytesWritten, this, [this] { sinceProgress_.restart(); });
    }
    sinceProgress_.start();
}

CLiveClient::~CLiveClient()
{
    if (socket_) {
        socket_->disconnect(this);
        socket_->abort();
    }
}

qint64 CLiveClient::Backlog() const
{
    return transport_ ? transport_->bytesToWrite() : 0;
}

void CLiveClient::SendReading(const QString& json)
{
    if (closed_ || Backlog() > options_.readingSkipBytes) {
        return;
    }
    socket_->sendTextMessage(json);
}

void CLiveClient::SendRecord(const QString& json)
{
    if (closed_) {
        return;
    }
    if (Backlog() == 0) {
        sinceProgress_.restart();
    }
    socket_->sendTextMessage(json);
    DropIfBehind();
}

bool CLiveClient::DropIfBehind()
{
    if (closed_) {
        return true;
    }
    const qint64 backlog = Backlog();
    if (backlog == 0) {
        sinceProgress_.restart();
        return false;
    }
    if (backlog > options_.clientBacklogBytes || sinceProgress_.elapsed() > options_.stallMs) {
        Drop();
        return true;
    }
    return false;
}

void CLiveClient::Close()
{
    if (!closed_) {
        socket_->close(QWebSocketProtocol::CloseCodeGoingAway);
    }
}

void CLiveClient::Drop()
{
    closed_ = true;
    // The close frame could not get through a full buffer; the connection simply ends.
    socket_->abort();
}

}  // namespace quorvant::remote
