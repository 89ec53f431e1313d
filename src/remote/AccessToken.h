#pragma once

#include <QByteArrayView>
#include <QString>

namespace quorvant::remote {

// The remote view's access token: 128 random bits from the system's generator, written as 32
// lower-case hex digits so it travels unescaped in a URL.
QString NewAccessToken();

// A token the server accepts from the user (a token file): 16 to 256 characters that need no
// escaping in a URL query.
bool IsUsableToken(const QString& token);

// Compares in time that depends only on the length of `expected`, so the answer's timing tells
// nothing about how much of a guess was right.
bool SameToken(QByteArrayView given, QByteArrayView expected);

// Reads the token from the first line of `path`. Refused, with a one-line reason, when the file
// can be read or changed by its group or by others, or when the line is no usable token.
bool ReadTokenFile(const QString& path, QString& token, QString& error);

}  // namespace quorvant::remote
