#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace quorvant::test {

// An SMTP server on a loopback port that misbehaves in one chosen way, for what a client does
// then. Serves one connection at a time on a thread of its own.
class StuckSmtpPeer {
public:
    enum class Fault {
        NoBanner,        // takes the connection and never says a word
        StallAfterData,  // takes the whole mail and never answers its end
        RejectData,      // 554 to DATA
        CloseMidData,    // hangs up while the mail comes in
        StallOnQuit,     // takes the mail, then never answers QUIT
    };

    explicit StuckSmtpPeer(Fault fault);
    ~StuckSmtpPeer();
    StuckSmtpPeer(const StuckSmtpPeer&) = delete;
    StuckSmtpPeer& operator=(const StuckSmtpPeer&) = delete;

    bool Listening() const { return m_listener >= 0; }
    std::uint16_t Port() const { return m_port; }
    int Connections() const { return m_connections; }
    int MailsTaken() const { return m_mailsTaken; }

private:
    void Serve();
    void Converse(int connection);
    bool Stopping() const { return m_stop; }

    Fault m_fault;
    int m_listener = -1;
    std::uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_mailsTaken{0};
    std::thread m_thread;
};

}  // namespace quorvant::test
