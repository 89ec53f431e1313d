#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace quorvant::remote {

// The request line and headers of one HTTP/1.x request. The remote view serves small GET
// requests only, so the head is read whole into memory under a hard size limit and a request
// that carries a body is refused.
struct HttpRequestHead {
    QByteArray method;
    QByteArray path;                               // the target before '?', still percent-encoded
    QByteArray query;                              // after '?', without it
    QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case, values trimmed

    // The first header of that (lower-case) name, empty when absent.
    QByteArray Header(const QByteArray& name) const;
};

enum class HeadParse {
    Incomplete,  // wait for more bytes
    Complete,
    TooLarge,  // head over the size limit or too many header lines
    Malformed,
};

inline constexpr qsizetype kMaxRequestHeadBytes = 8 * 1024;
inline constexpr int kMaxHeaderLines = 64;

// Parses the head at the start of `buffer`. On Complete `headLength` is the number of bytes it
// took, the blank line included.
HeadParse ParseRequestHead(const QByteArray& buffer, HttpRequestHead& head, qsizetype& headLength);

}  // namespace quorvant::remote
