/*
 * Makes, checks, compares and loads the token that guards the remote view. A token from a file
 * must pass the file mode check, the size-limited read and IsUsableToken, in that order, before
 * the caller gets it.
 */
#include "remote/AccessToken.h"

#include <QFile>
#include <QRandomGenerator>

#include <sys/stat.h>

#include <string>

#include "core/RegularFile.h"

namespace quorvant::remote {

namespace {

constexpr qsizetype kMinTokenLength = 16;
constexpr qsizetype kMaxTokenLength = 256;
// The token is on the first line; the rest of a file may hold a note, never megabytes.
constexpr std::size_t kLongestTokenFile = 64 * 1024;

bool IsUrlSafe(QChar c)
{
    // Tests for ASCII ranges, so accented letters and other scripts' digits are refused.
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
           u == u'-' || u == u'.' || u == u'_' || u == u'~';
}

}  // namespace

QString NewAccessToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    QString token;
    for (quint32 word : words) {
        // Padding to 8 digits keeps the length at 32: a word of 0xab becomes "000000ab". Without
        // it, different words could also join into the same text.
        token += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
    }
    return token;
}

bool IsUsableToken(const QString& token)
{
    if (token.size() < kMinTokenLength || token.size() > kMaxTokenLength) {
        return false;
    }
    for (QChar c : token) {
        if (!IsUrlSafe(c)) {
            return false;
        }
    }
    return true;
}

bool SameToken(QByteArrayView given, QByteArrayView expected)
{
    // A length mismatch is recorded up front; otherwise a longer guess that begins with the whole
    // token would match.
    unsigned difference = given.size() == expected.size() ? 0u : 1u;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        // A guess that is too short is filled up with zeros, so the loop still runs its full
        // length.
        const char g = i < given.size() ? given[i] : '\0';
        difference |= static_cast<unsigned char>(g ^ expected[i]);
    }
    // An empty expected token matches nothing, not even an empty guess.
    return difference == 0 && !expected.isEmpty();
}

bool ReadTokenFile(const QString& path, QString& token, QString& error)
{
    struct stat info {};
    const QByteArray native = QFile::encodeName(path);
    if (::stat(native.constData(), &info) != 0) {
        error = QStringLiteral("cannot read the token file %1").arg(path);
        return false;
    }
    // Any group or other bit is enough to refuse: mode 0640 fails, 0600 passes.
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        error = QStringLiteral("the token file %1 is open to other users; chmod 600 it").arg(path);
        return false;
    }
    std::string bytes;
    std::string reason;
    if (!ReadRegularFile(native.toStdString(), kLongestTokenFile, bytes, reason)) {
        error = QStringLiteral("cannot read the token file %1: %2")
                    .arg(path, QString::fromStdString(reason));
        return false;
    }
    // Without a newline, find gives npos and the whole text is taken; trimming also removes the
    // carriage return of a CRLF line.
    token = QString::fromUtf8(bytes.substr(0, bytes.find('\n'))).trimmed();
    if (!IsUsableToken(token)) {
        error = QStringLiteral(
                    "the token file %1 must hold a token of 16 to 256 letters, digits, '-', '.', "
                    "'_' or '~' on its first line")
                    .arg(path);
        token.clear();
        return false;
    }
    return true;
}

}  // namespace quorvant::remote
