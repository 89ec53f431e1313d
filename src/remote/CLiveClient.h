#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QWebSocket>

#include <memory>

#include "remote/ClientFrameReader.h"

namespace quorvant::remote {

struct RemoteOptions;

// One browser or program on /api/v1/live. What it has not taken yet waits in its socket's
// write buffer; that backlog is the client's queue, bounded: readings are skipped while it is
// not small (the next reading replaces them), records are always queued, and a client whose
// backlog outgrows its bound or that takes nothing for too long is dropped.
class CLiveClient : public QObject {
public:
    CLiveClient(std::unique_ptr<QWebSocket> socket, QTcpSocket* transport,
                const RemoteOptions& options, QObject* parent);
    ~CLiveClient() override;

    void SendReading(const QString& json);
    void SendRecord(const QString& json);
    // Drops the client when it has fallen too far behind; true when it was dropped.
    bool DropIfBehind();
    bool Closed() const { return closed_; }
    // Ends the connection politely: what is queued still goes out, then the close frame.
    void Close();
    // Bytes queued for the client and not yet taken by the network.
    qint64 Backlog() const;

private:
    void Drop();
    // What the client sent: its pings and close are answered, its messages ignored, and a
    // client that breaks the protocol is dropped.
    void ReadClient();
    // Bytes sent that the client's program has not read: what waits here and in this end's
    // kernel, and what sits unread in the client's receive buffer (by how far its advertised
    // window has shrunk from the widest it has shown).
    qint64 Untaken();

    std::unique_ptr<QWebSocket> socket_;
    QPointer<QTcpSocket> transport_;
    const RemoteOptions& options_;
    QElapsedTimer sinceProgress_;
    ClientFrameReader frames_;
    qint64 widestWindow_ = 0;
    bool closed_ = false;
};

}  // namespace quorvant::remote
