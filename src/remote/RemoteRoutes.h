#pragma once

#include <QByteArray>
#include <QString>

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

// The value of query parameter `name`, percent-decoded; empty when absent.
QByteArray QueryValue(const QByteArray& query, const QByteArray& name);

// The reason phrase of the statuses the server answers with.
QByteArray ReasonPhrase(int status);

}  // namespace quorvant::remote
