#pragma once

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

namespace quorvant::test {

// `quorvant-cli` (QUORVANT_CLI_PATH) as a child process, its stderr (and stdout, when given a
// file) appended to files.
class CliProcess {
public:
    CliProcess(const std::vector<std::string>& arguments, const std::string& errFile,
               const std::map<std::string, std::string>& environment = {},
               const std::string& outFile = "/dev/null")
    {
        m_pid = fork();
        if (m_pid == 0) {
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            const int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            dup2(err, STDERR_FILENO);
            dup2(out, STDOUT_FILENO);
            for (const auto& [name, value] : environment) {
                setenv(name.c_str(), value.c_str(), 1);
            }
            std::vector<char*> argv;
            std::string program = QUORVANT_CLI_PATH;
            argv.push_back(program.data());
            std::vector<std::string> copy = arguments;
            for (std::string& argument : copy) {
                argv.push_back(argument.data());
            }
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~CliProcess() { Signal(SIGKILL); }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // Sends `signal` and waits; the exit status, -1 when it did not exit normally.
    int Signal(int signal)
    {
        if (m_pid <= 0) {
            return -1;
        }
        kill(m_pid, signal);
        return Wait();
    }
    int Wait()
    {
        if (m_pid <= 0) {
            return -1;
        }
        int status = 0;
        wait4(m_pid, &status, 0, &m_usage);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // While it runs: its process id; -1 after Wait.
    pid_t Pid() const { return m_pid; }
    // After Wait: the processor time it used, user and system, in seconds.
    double CpuSeconds() const
    {
        return static_cast<double>(m_usage.ru_utime.tv_sec + m_usage.ru_stime.tv_sec) +
               static_cast<double>(m_usage.ru_utime.tv_usec + m_usage.ru_stime.tv_usec) * 1e-6;
    }

private:
    pid_t m_pid = -1;
    rusage m_usage{};
};

}  // namespace quorvant::test
