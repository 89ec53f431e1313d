#pragma once

#include <QByteArray>
#include <QObject>

#include "remote/CHttpFront.h"
#include "remote/RemoteOptions.h"

namespace quorvant::remote {

class IFleetSource;

// The fleet dashboard: the page of every station's tile and of one station's curve
// (/stations/NAME, the name percent-encoded), /api/v1/stations and
// /api/v1/stations/NAME/records?since=T, on the terms of the remote view (CHttpFront, the token
// and TLS). Read-only; it answers from what the source holds and never blocks.
class CFleetServer : public QObject {
public:
    explicit CFleetServer(const IFleetSource& source, QObject* parent = nullptr);

    void SetNoticeSink(CHttpFront::NoticeSink sink) { front_.SetNoticeSink(std::move(sink)); }
    bool Start(const RemoteOptions& options, QString& error);
    void Stop() { front_.Stop(); }
    quint16 Port() const { return front_.Port(); }
    // The dashboard's address with the token, as the user opens it.
    QString PageUrl() const { return front_.Url(); }

private:
    void OnHead(QTcpSocket* socket, const HttpRequestHead& head, bool trailing);
    void AnswerRecords(QTcpSocket* socket, const HttpRequestHead& head,
                       const QByteArray& encodedName);

    const IFleetSource& source_;
    CHttpFront front_;
    QByteArray page_;
    QByteArray pagePolicy_;
};

}  // namespace quorvant::remote
