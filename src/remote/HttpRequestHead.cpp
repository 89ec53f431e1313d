/*
 * Parses a buffered HTTP request head by strict rules, refusing odd input instead of repairing it.
 * ParseRequestHead looks for the blank line, applies the size limits, then gives the first line to
 * ParseRequestLine and the others to ParseHeaderLine, which fill the same head. No state is kept
 * between calls, so the buffer must start at the request line each time. `headLength` is set only
 * on Complete, and after Malformed the head may be partly filled.
 */
#include "remote/HttpRequestHead.h"

namespace quorvant::remote {

namespace {

bool IsTokenChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool IsToken(QByteArrayView text)
{
    if (text.isEmpty()) {
        return false;
    }
    for (char c : text) {
        if (!IsTokenChar(c)) {
            return false;
        }
    }
    return true;
}

// Visible ASCII only: no spaces, controls or bytes above 0x7e in a request target.
bool IsVisibleAscii(QByteArrayView text)
{
    for (char c : text) {
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it
        // is unsigned they fail the second.
        if (c <= 0x20 || c >= 0x7f) {
            return false;
        }
    }
    return true;
}

bool ParseRequestLine(QByteArrayView line, HttpRequestHead& head)
{
    // Two spaces in a row make an extra empty part, so the count of 3 admits single spaces only.
    const QList<QByteArray> parts = line.toByteArray().split(' ');
    if (parts.size() != 3 || !IsToken(parts[0]) || !parts[1].startsWith('/') ||
        !IsVisibleAscii(parts[1]) || (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0")) {
        return false;
    }
    head.method = parts[0];
    // Only the first '?' divides: "/a?b=1?c" gives the path "/a" and the query "b=1?c".
    const qsizetype question = parts[1].indexOf('?');
    head.path = question < 0 ? parts[1] : parts[1].left(question);
    head.query = question < 0 ? QByteArray() : parts[1].mid(question + 1);
    return true;
}

// A header value holds visible characters, blanks and tabs: a bare CR, a NUL or another control
// would read differently to the next program that sees the value.
bool IsFieldValue(QByteArrayView text)
{
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7f) {
            return false;
        }
    }
    return true;
}

bool ParseHeaderLine(QByteArrayView line, HttpRequestHead& head)
{
    const qsizetype colon = line.indexOf(':');
    // A blank before the colon or at the start of the line is no token character, so folded header
    // lines are refused too.
    if (colon <= 0 || !IsToken(line.first(colon)) || !IsFieldValue(line.sliced(colon + 1))) {
        return false;
    }
    head.headers.append(qMakePair(line.first(colon).toByteArray().toLower(),
                                  line.sliced(colon + 1).toByteArray().trimmed()));
    return true;
}

}  // namespace

QByteArray HttpRequestHead::Header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

HeadParse ParseRequestHead(const QByteArray& buffer, HttpRequestHead& head, qsizetype& headLength)
{
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        return buffer.size() > kMaxRequestHeadBytes ? HeadParse::TooLarge : HeadParse::Incomplete;
    }
    if (end + 4 > kMaxRequestHeadBytes) {
        return HeadParse::TooLarge;
    }
    head = HttpRequestHead();
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    if (lines.size() - 1 > kMaxHeaderLines) {
        return HeadParse::TooLarge;
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArrayView line(lines[i]);
        // The cut at `end` took the CR of the last line, so only the lines before it must still
        // have one.
        if (i + 1 < lines.size() || line.endsWith('\r')) {
            if (!line.endsWith('\r')) {
                return HeadParse::Malformed;  // a bare LF inside the head
            }
            line.chop(1);
        }
        const bool parsed = i == 0 ? ParseRequestLine(line, head) : ParseHeaderLine(line, head);
        if (!parsed) {
            return HeadParse::Malformed;
        }
    }
    headLength = end + 4;
    return HeadParse::Complete;
}

}  // namespace quorvant::remote
