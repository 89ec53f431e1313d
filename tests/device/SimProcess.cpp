/*
 * Runs programs as child processes for the tests and controls the simulator through signals.
 * SpawnUntilReady forks, sends the child's standard output into a pipe and returns once the first
 * line says it is ready; StopChild ends and reaps it. SimProcess builds on these two: Start picks
 * a port and spawns, Pause and Resume freeze and release the child, and Stop must come before the
 * report is read. A pid of -1 stands for no child throughout.
 */
#include "SimProcess.h"

#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace quorvant::test {

namespace {

// Binds to port 0, which makes the kernel choose a free port, and asks for the number with
// getsockname. The socket is closed again, so the port is free but not reserved for the caller.
std::uint16_t FreeLoopbackPort(int socketType)
{
    const int fd = ::socket(AF_INET, socketType, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

}  // namespace

std::uint16_t FreeUdpPort()
{
    return FreeLoopbackPort(SOCK_DGRAM);
}

std::uint16_t FreeTcpPort()
{
    return FreeLoopbackPort(SOCK_STREAM);
}

SimProcess::~SimProcess()
{
    // The child may still write its report while it stops, so the file is removed only afterwards.
    Stop();
    if (!reportFile_.empty()) {
        std::filesystem::remove(reportFile_);
    }
}

bool SimProcess::Start(const std::vector<std::string>& extraArgs, const std::string& community)
{
    // Another process may take the port between the probe and the bind: try a few.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // Each attempt probes for a new port.
        port_ = FreeUdpPort();
        std::vector<std::string> args = {KESTREL_SIM_PATH, "--listen",
                                         "127.0.0.1:" + std::to_string(port_), "--community",
                                         community};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        if (StartOnce(args)) {
            return true;
        }
    }
    return false;
}

pid_t SpawnUntilReady(const std::vector<std::string>& args)
{
    return SpawnUntilReady(args, std::string());
}

pid_t SpawnUntilReady(const std::vector<std::string>& args, const std::string& errorFile)
{
    int out[2];
    if (::pipe(out) != 0) {
        return -1;
    }
    // If fork fails, pid is -1 and no child holds the pipe: the read below ends at once and the
    // function returns -1.
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        if (!errorFile.empty()) {
            const int error = ::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (error >= 0) {
                ::dup2(error, STDERR_FILENO);
                ::close(error);
            }
        }
        ::close(out[0]);
        ::close(out[1]);
        // The pointers refer to the strings in args, which stay valid until execv replaces the
        // process image. The list has to end with a null pointer.
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The parent has closed its copy of the write end, so a child that exits early shows up as end
    // of file instead of using up the 10 seconds. Polling in slices of 100 ms lets the deadline be
    // checked while the child is silent.
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd watch{out[0], POLLIN, 0};
        if (::poll(&watch, 1, 100) > 0) {
            char buffer[256];
            const ssize_t got = ::read(out[0], buffer, sizeof buffer);
            if (got <= 0) {
                break;
            }
            line.append(buffer, static_cast<std::size_t>(got));
        }
    }
    ::close(out[0]);
    // Reached after a full line, end of file or the deadline; without "ready" the child is stopped
    // so that none is left behind.
    if (line.find("ready") == std::string::npos) {
        StopChild(pid);
        return -1;
    }
    return pid;
}

int StopChild(pid_t& pid)
{
    // kill with 0 or -1 would signal a whole group of processes, so such values must not get
    // through. As pid is set to -1 below, a second call ends here.
    if (pid <= 0) {
        return -1;
    }
    ::kill(pid, SIGTERM);
    ::kill(pid, SIGCONT);  // a paused child takes the signal only once it runs again
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool SimProcess::StartOnce(const std::vector<std::string>& args)
{
    // With an empty reportFile_ the child keeps the parent's standard error.
    pid_ = SpawnUntilReady(args, reportFile_);
    return pid_ > 0;
}

void SimProcess::KeepReport()
{
    // Process id and object address together keep the names of simultaneous test runs and of
    // several objects apart.
    reportFile_ = (std::filesystem::temp_directory_path() /
                   ("kestrel-sim-report-" + std::to_string(::getpid()) + "-" +
                    std::to_string(reinterpret_cast<std::uintptr_t>(this)) + ".txt"))
                      .string();
}

double SimProcess::RoundTripsPerReading() const
{
    std::ifstream report(reportFile_);
    std::string line;
    // Stays -1 if the file can't be read or has no such line; with several, the last one counts.
    // The number starts two characters after the last colon, past ": ".
    double perReading = -1.0;
    while (std::getline(report, line)) {
        const std::size_t colon = line.rfind(": ");
        if (line.find("round trips per reading") != std::string::npos &&
            colon != std::string::npos) {
            perReading = std::atof(line.c_str() + colon + 2);
        }
    }
    return perReading;
}

int SimProcess::Stop()
{
    // StopChild also continues a frozen child, so the flag is cleared for the next Start.
    paused_ = false;
    return StopChild(pid_);
}

void SimProcess::Pause()
{
    if (pid_ > 0 && !paused_) {
        paused_ = true;
        ::kill(pid_, SIGSTOP);
        int status = 0;
        ::waitpid(pid_, &status, WUNTRACED);  // stopped for sure before the next request
    }
}

void SimProcess::Resume()
{
    if (pid_ > 0 && paused_) {
        paused_ = false;
        ::kill(pid_, SIGCONT);
        // Waits until the kernel reports the child as continued, the counterpart of the wait in
        // Pause.
        int status = 0;
        ::waitpid(pid_, &status, WCONTINUED);
    }
}

}  // namespace quorvant::test
