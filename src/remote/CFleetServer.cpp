/*
 * Answers the fleet view's HTTP requests with one HTML page, the list of stations and the records
 * of one station. Start opens the front and loads the page; from then on the front passes each
 * request head to OnHead, which refuses or routes it. The JSON comes from the fleet source at the
 * time of the request, while the page is served from memory.
 */
#include "remote/CFleetServer.h"

#include <QFile>

#include "remote/IFleetSource.h"
#include "remote/RemoteRoutes.h"

namespace quorvant::remote {

namespace {

const QByteArray kStationPage = "/stations/";
const QByteArray kStationsApi = "/api/v1/stations";
const QByteArray kRecordsLeaf = "/records";

// The one path segment after `prefix` (still percent-encoded), empty when there is none.
QByteArray SegmentAfter(const QByteArray& path, const QByteArray& prefix, const QByteArray& end)
{
    // The length test demands at least one character between prefix and end, and keeps the two
    // from sharing one: "/api/v1/stations/records" has 24 characters, fewer than the 17 + 8 of
    // both parts, and so names no station.
    if (!path.startsWith(prefix) || !path.endsWith(end) ||
        path.size() <= prefix.size() + end.size()) {
        return {};
    }
    const QByteArray segment = path.mid(prefix.size(), path.size() - prefix.size() - end.size());
    // Checked while still encoded, so only a literal slash splits the segment; "%2F" stays part of
    // the name.
    return segment.contains('/') ? QByteArray() : segment;
}

}  // namespace

CFleetServer::CFleetServer(const IFleetSource& source, QObject* parent)
    : QObject(parent),
      source_(source),
      front_([this](QTcpSocket* socket, const HttpRequestHead& head, bool trailing) {
          OnHead(socket, head, trailing);
      })
{
}

bool CFleetServer::Start(const RemoteOptions& options, QString& error)
{
    if (!front_.Start(options, error)) {
        return false;
    }
    QFile page(QStringLiteral(":/remote/fleet.html"));
    page_ = page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray();
    // The policy is computed from the page's bytes, so it must follow the read.
    pagePolicy_ = CHttpFront::PagePolicy(page_);
    return true;
}

void CFleetServer::OnHead(QTcpSocket* socket, const HttpRequestHead& head, bool trailing)
{
    // Comes before any routing, so no path is answered until this gives 0.
    if (const int refusal = RefusalStatus(head, front_.Options().token)) {
        CHttpFront::Refuse(socket, refusal);
        return;
    }
    if (trailing) {
        CHttpFront::Refuse(socket, 400);
        return;
    }
    const QByteArray& path = head.path;
    // Every station name gets the same page, whether or not such a station exists; an unknown one
    // shows up only when its records are asked for.
    if (path == "/" || path == "/index.html" || !SegmentAfter(path, kStationPage, "").isEmpty()) {
        CHttpFront::Answer(socket, 200, "text/html; charset=utf-8", page_, pagePolicy_);
    } else if (path == kStationsApi) {
        CHttpFront::Answer(socket, 200, "application/json",
                           QByteArray::fromStdString(source_.StationsJson()));
    } else if (const QByteArray name = SegmentAfter(path, kStationsApi + '/', kRecordsLeaf);
               !name.isEmpty()) {
        AnswerRecords(socket, head, name);
    } else {
        CHttpFront::Refuse(socket, 404);
    }
}

void CFleetServer::AnswerRecords(QTcpSocket* socket, const HttpRequestHead& head,
                                 const QByteArray& encodedName)
{
    std::int64_t since = -1;
    if (!SinceParameter(head, &since)) {
        CHttpFront::Refuse(socket, 400);
        return;
    }
    // Only compared with the names the collector holds: the name never reaches a path here.
    const std::string name = QByteArray::fromPercentEncoding(encodedName).toStdString();
    std::string json;
    // A false result is answered with 404.
    if (!source_.RecordsJson(name, since, &json)) {
        CHttpFront::Refuse(socket, 404);
        return;
    }
    CHttpFront::Answer(socket, 200, "application/json", QByteArray::fromStdString(json));
}

}  // namespace quorvant::remote
