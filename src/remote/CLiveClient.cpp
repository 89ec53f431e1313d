#include "remote/CLiveClient.h"

#include <algorithm>
#include <vector>

#include "remote/RemoteOptions.h"
#include "remote/TcpSendQueue.h"

namespace quorvant::remote {

namespace {

// Live clients send nothing worth reading; a large message is refused by the socket.
constexpr qint64 kMaxIncomingMessage = 1024;
// A client that reads keeps no more than a few messages untaken; one with more than this
// untaken is not reading, and the time it takes nothing is counted.
constexpr qint64 kTakingClientBytes = 4096;

}  // namespace

CLiveClient::CLiveClient(std::unique_ptr<QWebSocket> socket, QTcpSocket* transport,
                         const RemoteOptions& options, QObject* parent)
    : QObject(parent),
      socket_(std::move(socket)),
      transport_(transport),
      options_(options),
      frames_(kMaxIncomingMessage)
{
    socket_->setMaxAllowedIncomingFrameSize(kMaxIncomingMessage);
    socket_->setMaxAllowedIncomingMessageSize(kMaxIncomingMessage);
    connect(socket_.get(), &QWebSocket::disconnected, this, [this] { closed_ = true; });
    if (transport_) {
        // The client's frames are read here, not by the socket, which takes unmasked ones.
        QObject::disconnect(transport_, &QIODevice::readyRead, socket_.get(), nullptr);
        connect(transport_, &QIODevice::readyRead, this, &CLiveClient::ReadClient);
        ReadClient();  // what came with the handshake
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
    socket_->sendTextMessage(json);
    DropIfBehind();
}

qint64 CLiveClient::Untaken()
{
    qint64 untaken = Backlog();
    if (!transport_) {
        return untaken;
    }
    const TcpSendQueue queue = ReadTcpSendQueue(transport_->socketDescriptor());
    if (queue.known) {
        widestWindow_ = std::max(widestWindow_, queue.peerWindow);
        untaken += queue.unacknowledged + (widestWindow_ - queue.peerWindow);
    }
    return untaken;
}

bool CLiveClient::DropIfBehind()
{
    if (closed_) {
        return true;
    }
    const qint64 backlog = Backlog();
    if (Untaken() <= kTakingClientBytes) {
        sinceProgress_.restart();
    }
    if (backlog > options_.clientBacklogBytes || sinceProgress_.elapsed() > options_.stallMs) {
        Drop();
        return true;
    }
    return false;
}

void CLiveClient::ReadClient()
{
    if (closed_ || !transport_) {
        return;
    }
    std::vector<ClientFrameReader::Control> controls;
    if (!frames_.Feed(transport_->readAll(), controls)) {
        Drop();
        return;
    }
    for (const ClientFrameReader::Control& control : controls) {
        transport_->write(ServerAnswerFrame(control.kind, control.payload));
        if (control.kind == ClientFrameReader::Kind::Close) {
            closed_ = true;
            transport_->disconnectFromHost();
            return;
        }
    }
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
