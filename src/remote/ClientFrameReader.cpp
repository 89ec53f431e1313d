/*
 * Cuts a client's byte stream into WebSocket frames and builds the server's replies to control
 * frames. Feed collects bytes in `pending_` and calls TakeFrame until the rest is no whole frame;
 * TakeFrame checks the header, hands out pings and closes, and skips other frames by their length.
 * The first bad frame sets `broken_`, after which Feed takes nothing more.
 */
#include "remote/ClientFrameReader.h"

#include <algorithm>

namespace quorvant::remote {

namespace {

constexpr unsigned char kFinal = 0x80;
constexpr unsigned char kReservedBits = 0x70;
constexpr unsigned char kMasked = 0x80;
constexpr int kContinuation = 0x0;
constexpr int kText = 0x1;
constexpr int kBinary = 0x2;
constexpr int kClose = 0x8;
constexpr int kPing = 0x9;
constexpr int kPong = 0xa;
constexpr qint64 kLongestControlPayload = 125;

unsigned char Byte(const QByteArray& bytes, qsizetype at)
{
    return static_cast<unsigned char>(bytes[at]);
}

}  // namespace

bool ClientFrameReader::Feed(QByteArrayView bytes, std::vector<Control>& controls)
{
    if (broken_) {
        return false;
    }
    pending_.append(bytes.data(), bytes.size());
    for (;;) {
        const qint64 taken = TakeFrame(controls);
        if (taken < 0) {
            // Control frames completed before the bad one, even in this same call, stay in
            // `controls`.
            broken_ = true;
            pending_.clear();
            return false;
        }
        if (taken == 0) {
            return true;
        }
        pending_.remove(0, taken);
    }
}

qint64 ClientFrameReader::TakeFrame(std::vector<Control>& controls)
{
    if (pending_.size() < 2) {
        return 0;
    }
    const unsigned char first = Byte(pending_, 0);
    const unsigned char second = Byte(pending_, 1);
    const int opcode = first & 0x0f;
    const bool control = (opcode & 0x8) != 0;
    const bool known = opcode == kContinuation || opcode == kText || opcode == kBinary ||
                       opcode == kClose || opcode == kPing || opcode == kPong;
    if ((first & kReservedBits) != 0 || !known || (second & kMasked) == 0 ||
        (control && (first & kFinal) == 0)) {
        return -1;
    }
    qint64 length = second & 0x7f;
    qsizetype header = 2;
    // The values 126 and 127 announce 2 or 8 more length bytes, high byte first: 126 followed by
    // 0x01 0x2c gives 256 + 44 = 300.
    if (length == 126 || length == 127) {
        const qsizetype extra = length == 126 ? 2 : 8;
        if (pending_.size() < header + extra) {
            return 0;
        }
        length = 0;
        for (qsizetype i = 0; i < extra; ++i) {
            // Testing before the shift keeps eight length bytes from overflowing: with a limit of
            // 65536 a length of 257 stops here, since 257 << 8 is 65792.
            if (length > (largestFrame_ >> 8)) {
                return -1;  // longer than any frame a client may send, however many bytes say so
            }
            length = (length << 8) | Byte(pending_, header + i);
        }
        header += extra;
    }
    // The length is judged before the payload has arrived, so an oversized frame is refused rather
    // than buffered.
    if (length > largestFrame_ || (control && length > kLongestControlPayload)) {
        return -1;
    }
    const qsizetype maskAt = header;
    header += 4;
    if (pending_.size() < header + length) {
        return 0;
    }
    if (opcode == kPing || opcode == kClose) {
        QByteArray payload = pending_.mid(header, length);
        for (qsizetype i = 0; i < payload.size(); ++i) {
            payload[i] = static_cast<char>(payload[i] ^ pending_[maskAt + i % 4]);
        }
        controls.push_back({opcode == kPing ? Kind::Ping : Kind::Close, payload});
    }
    return header + length;
}

QByteArray ServerAnswerFrame(ClientFrameReader::Kind to, QByteArrayView payload)
{
    // Up to 125 the length fits the second byte as it is, and the mask bit there stays clear.
    const QByteArrayView body = payload.first(std::min<qsizetype>(payload.size(), 125));
    QByteArray frame;
    frame.append(
        static_cast<char>(kFinal | (to == ClientFrameReader::Kind::Ping ? kPong : kClose)));
    frame.append(static_cast<char>(body.size()));
    frame.append(body.data(), body.size());
    return frame;
}

}  // namespace quorvant::remote
