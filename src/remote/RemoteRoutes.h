#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

#include "remote/HttpRequestHead.h"

namespace quorvant::remote {

enum class RemoteRoute {
    Refused,  // answered with the status alone
    Page,
    Status,
    Records,
    Live,
};

struct RouteDecision {
    RemoteRoute route = RemoteRoute::Refused;
    int status = 404;
};

// What the server does with a request, decided before it reads or sends any data: only GET (and
// the WebSocket upgrade, itself a GET), no body, the access token as a Bearer header or as the
// `token` query parameter, then exactly the page and the API paths; nothing else is served, so a
// path that climbs out (`/../`) simply matches nothing.
RouteDecision DecideRoute(const HttpRequestHead& head, const QString& token);

// The status a request is refused with before its path is looked at (a method other than GET,
// a body, a missing or wrong token), 0 when it may go on: the same terms for every server.
int RefusalStatus(const HttpRequestHead& head, const QString& token);

// The `since` parameter of a records request: the time after which records are wanted, -1
// (everything) when absent. Record times are 32-bit: a larger number asks for nothing, and must
// not wrap round to a negative one that asks for everything. False for a value that is no
// number.
bool SinceParameter(const HttpRequestHead& head, std::int64_t* after);

// The value of query parameter `name`, percent-decoded; empty when absent.
QByteArray QueryValue(const QByteArray& query, const QByteArray& name);

// The reason phrase of the statuses the server answers with.
QByteArray ReasonPhrase(int status);

}  // namespace quorvant::remote
