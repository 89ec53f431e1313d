#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace quorvant::test {

// The webhook receiver script (webhook_receiver.py) as a child process on a loopback port: it
// checks each signature with `secret` and appends a JSON line per request to `out`.
class Receiver {
public:
    Receiver(int port, const std::string& secret, const std::string& out) : m_secret(secret)
    {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            return;
        }
        m_pid = fork();
        if (m_pid == 0) {
            dup2(pipeEnds[1], STDOUT_FILENO);
            close(pipeEnds[0]);
            const std::string portText = std::to_string(port);
            execl("/usr/bin/python3", "python3", QUORVANT_WEBHOOK_RECEIVER, portText.c_str(),
                  m_secret.c_str(), out.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        char line[32] = {};
        FILE* stream = fdopen(pipeEnds[0], "r");
        if (stream != nullptr && std::fgets(line, sizeof line, stream) != nullptr) {
            m_port = std::atoi(line);
        }
        if (stream != nullptr) {
            std::fclose(stream);
        }
    }
    ~Receiver() { Stop(); }
    void Stop()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
            m_pid = -1;
        }
    }
    int Port() const { return m_port; }

private:
    std::string m_secret;
    pid_t m_pid = -1;
    int m_port = 0;
};

// The lines the receiver wrote, one per request.
inline std::vector<std::string> Lines(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Waits up to `seconds` for `count` lines in the receiver's file.
inline std::vector<std::string> AwaitLines(const std::string& path, std::size_t count, int seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::vector<std::string> lines = Lines(path);
    while (lines.size() < count && std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        lines = Lines(path);
    }
    return lines;
}

}  // namespace quorvant::test
