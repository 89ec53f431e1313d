#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <vector>

namespace quorvant::remote {

// Reads what a live client sends on its WebSocket, as a stream of bytes in any pieces. A client
// must mask every frame; the server ignores its messages but answers its pings and its close.
// Whatever breaks the protocol (an unmasked frame, reserved bits, an unknown opcode, a control
// frame that is fragmented or long, a frame over the size a client may send) ends the reading
// for good: the connection is then to be dropped.
class ClientFrameReader {
public:
    enum class Kind { Ping, Close };
    struct Control {
        Kind kind;
        QByteArray payload;  // unmasked; a ping's is sent back in the pong
    };

    explicit ClientFrameReader(qint64 largestFrame) : largestFrame_(largestFrame) {}

    // Takes the next bytes; the control frames completed by them go into `controls`. False once
    // the client has broken the protocol.
    bool Feed(QByteArrayView bytes, std::vector<Control>& controls);

private:
    // A complete frame at the start of `pending_`: its length, 0 while incomplete, -1 when bad.
    qint64 TakeFrame(std::vector<Control>& controls);

    qint64 largestFrame_;
    QByteArray pending_;
    bool broken_ = false;
};

// The server's answer (never masked) to a client's control frame of kind `to`, with its payload:
// a pong to a ping, a close to a close.
QByteArray ServerAnswerFrame(ClientFrameReader::Kind to, QByteArrayView payload);

}  // namespace quorvant::remote
