/*
 * Plays an SMTP server that goes wrong at one chosen point. The constructor binds and listens
 * before it starts the thread, so clients can connect as soon as it returns. The thread runs
 * Serve, which accepts one connection at a time and hands it to Converse. Both wait in poll for at
 * most kPollMs before they look at the stop flag again, which bounds how long the destructor waits
 * in join.
 */
#include "StuckSmtpPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace quorvant::test {

namespace {

constexpr int kPollMs = 50;

// MSG_NOSIGNAL turns a write to a client that has gone into an error, which is ignored; without it
// SIGPIPE could end the test program.
void Say(int connection, const std::string& line)
{
    const std::string text = line + "\r\n";
    (void)::send(connection, text.data(), text.size(), MSG_NOSIGNAL);
}

}  // namespace

StuckSmtpPeer::StuckSmtpPeer(Fault fault) : m_fault(fault)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0 from the initialisation, so the system picks a free one and getsockname
    // reads it back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(m_listener, 8) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(m_listener);
        // Makes Listening() false and keeps the destructor from closing the descriptor a second
        // time.
        m_listener = -1;
        return;
    }
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { Serve(); });
}

StuckSmtpPeer::~StuckSmtpPeer()
{
    // The order matters: flag, join, then close. Closing the listener earlier would take the
    // descriptor away while Serve may still be polling it.
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

void StuckSmtpPeer::Serve()
{
    while (!Stopping()) {
        pollfd ready{m_listener, POLLIN, 0};
        if (::poll(&ready, 1, kPollMs) <= 0) {
            continue;
        }
        const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) {
            continue;
        }
        ++m_connections;
        Converse(connection);
        ::close(connection);
    }
}

// Reads lines until the client hangs up or the peer stops; answers as the fault allows.
void StuckSmtpPeer::Converse(int connection)
{
    const bool silent = m_fault == Fault::NoBanner;
    if (!silent) {
        Say(connection, "220 stuck.example ESMTP");
    }
    std::string pending;
    bool inData = false;
    // A silent peer still reads what arrives, so it notices when the client hangs up.
    bool answering = !silent;
    while (!Stopping()) {
        pollfd ready{connection, POLLIN, 0};
        if (::poll(&ready, 1, kPollMs) <= 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
        if (got <= 0) {
            return;
        }
        // A read may end in the middle of a line or hold several, so the bytes are collected here
        // and cut at each line end.
        pending.append(buffer, static_cast<std::size_t>(got));
        // The first bytes read after the 354 answer end the connection, before the mail is
        // complete.
        if (inData && m_fault == Fault::CloseMidData) {
            return;
        }
        // Once `answering` is false no more lines are handled, but the outer loop keeps reading
        // and the connection stays open.
        for (std::size_t end; answering && (end = pending.find("\r\n")) != std::string::npos;) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 2);
            if (inData) {
                // Only a lone dot ends the mail; SMTP clients double a leading dot in the content,
                // so a text line cannot match.
                if (line != ".") {
                    continue;
                }
                inData = false;
                ++m_mailsTaken;
                answering = m_fault != Fault::StallAfterData;
                if (answering) {
                    Say(connection, "250 taken");
                }
                continue;
            }
            const std::string verb = line.substr(0, 4);
            if (verb == "EHLO" || verb == "HELO") {
                // A one-line answer that lists no extensions, so neither STARTTLS nor AUTH is on
                // offer.
                Say(connection, "250 stuck.example");
            } else if (verb == "DATA" && m_fault == Fault::RejectData) {
                Say(connection, "554 no mail today");
            } else if (verb == "DATA") {
                Say(connection, "354 go ahead");
                inData = true;
            } else if (verb == "QUIT") {
                if (m_fault == Fault::StallOnQuit) {
                    answering = false;
                } else {
                    Say(connection, "221 bye");
                    return;
                }
            } else {
                Say(connection, "250 ok");
            }
        }
    }
}

}  // namespace quorvant::test
