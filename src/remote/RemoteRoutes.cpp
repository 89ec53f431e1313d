/*
 * Turns a parsed request head into a route and an HTTP status, keeping no state of its own.
 * DecideRoute first asks RefusalStatus, which checks method, body and token in that order, and
 * compares the path only when that returns 0. A request without the right token therefore gets 401
 * for an unknown path too, not 404. QueryValue serves both the token and the `since` parameter.
 */
#include "remote/RemoteRoutes.h"

#include "remote/AccessToken.h"

#include <algorithm>
#include <cmath>

namespace quorvant::remote {

namespace {

bool CarriesBody(const HttpRequestHead& head)
{
    // A Content-Length of 0 counts as no body, while a Transfer-Encoding header with any value
    // counts as one.
    const QByteArray length = head.Header("content-length");
    return (!length.isEmpty() && length != "0") || !head.Header("transfer-encoding").isEmpty();
}

bool IsWebSocketUpgrade(const HttpRequestHead& head)
{
    // Connection may hold a list such as "keep-alive, Upgrade", so it is searched rather than
    // compared whole.
    return head.Header("upgrade").compare("websocket", Qt::CaseInsensitive) == 0 &&
           head.Header("connection").toLower().contains("upgrade");
}

QByteArray PresentedToken(const HttpRequestHead& head)
{
    const QByteArray authorization = head.Header("authorization");
    // The header wins over the query: the `token` parameter is read only when no Bearer value is
    // given.
    static const QByteArray kBearer = "bearer ";
    if (authorization.size() > kBearer.size() &&
        authorization.left(kBearer.size()).toLower() == kBearer) {
        return authorization.mid(kBearer.size()).trimmed();
    }
    return QueryValue(head.query, "token");
}

}  // namespace

QByteArray QueryValue(const QByteArray& query, const QByteArray& name)
{
    for (const QByteArray& pair : query.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const QByteArray key = equals < 0 ? pair : pair.left(equals);
        if (key == name) {
            QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
            // Plus signs become spaces before the percent decoding; the other way round, a "%2B"
            // would end up as a space instead of a plus.
            value.replace('+', ' ');
            return QByteArray::fromPercentEncoding(value);
        }
    }
    return {};
}

int RefusalStatus(const HttpRequestHead& head, const QString& token)
{
    if (head.method != "GET") {
        return 405;
    }
    if (CarriesBody(head)) {
        return 400;
    }
    if (!SameToken(PresentedToken(head), token.toUtf8())) {
        return 401;
    }
    return 0;
}

bool SinceParameter(const HttpRequestHead& head, std::int64_t* after)
{
    const QByteArray sinceText = QueryValue(head.query, "since");
    bool valid = true;
    const double since = sinceText.isEmpty() ? -1.0 : sinceText.toDouble(&valid);
    if (!valid || !std::isfinite(since)) {
        return false;
    }
    // This is 2^32, one above the largest 32-bit time. Clamping before the cast keeps the value in
    // range: 5e9 gives 4294967296, 12.7 gives 12 and -30 gives -1.
    constexpr double kAfterEveryRecord = 4294967296.0;
    *after = static_cast<std::int64_t>(std::clamp(std::floor(since), -1.0, kAfterEveryRecord));
    return true;
}

RouteDecision DecideRoute(const HttpRequestHead& head, const QString& token)
{
    if (const int refusal = RefusalStatus(head, token)) {
        return {RemoteRoute::Refused, refusal};
    }
    if (head.path == "/" || head.path == "/index.html") {
        return {RemoteRoute::Page, 200};
    }
    if (head.path == "/api/v1/status") {
        return {RemoteRoute::Status, 200};
    }
    if (head.path == "/api/v1/records") {
        return {RemoteRoute::Records, 200};
    }
    if (head.path == "/api/v1/live") {
        return IsWebSocketUpgrade(head) ? RouteDecision{RemoteRoute::Live, 101}
                                        : RouteDecision{RemoteRoute::Refused, 426};
    }
    return {RemoteRoute::Refused, 404};
}

QByteArray ReasonPhrase(int status)
{
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 401:
            return "Unauthorized";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 426:
            return "Upgrade Required";
        case 431:
            return "Request Header Fields Too Large";
        case 503:
            return "Service Unavailable";
        default:
            return "Error";
    }
}

}  // namespace quorvant::remote
