#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace quorvant::test {

// A FIFO at `path` that hands `content` to the first reader that opens it within a few seconds.
// A reader that opens a FIFO as if it were a file waits for this writer and then takes the
// content; one that refuses non-regular files gets nothing, and the writer gives up.
class FifoFeeder {
public:
    FifoFeeder(const std::string& path, std::string content) : m_content(std::move(content))
    {
        ::signal(SIGPIPE, SIG_IGN);  // the reader may close before the content is written
        m_made = ::mkfifo(path.c_str(), 0600) == 0;
        if (m_made) {
            m_writer = std::thread([this, path] { Feed(path); });
        }
    }
    ~FifoFeeder()
    {
        m_stop = true;
        if (m_writer.joinable()) {
            m_writer.join();
        }
    }
    FifoFeeder(const FifoFeeder&) = delete;
    FifoFeeder& operator=(const FifoFeeder&) = delete;

    bool Made() const { return m_made; }
    // Whether a reader had it open and was handed the content.
    bool Fed() const { return m_fed; }

private:
    void Feed(const std::string& path)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!m_stop && std::chrono::steady_clock::now() < deadline) {
            // Opens only while a reader has the FIFO open (ENXIO otherwise).
            const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                m_fed = ::write(fd, m_content.data(), m_content.size()) ==
                        static_cast<ssize_t>(m_content.size());
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    std::string m_content;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_fed{false};
    std::thread m_writer;
};

}  // namespace quorvant::test
