// Hostile inputs through the real executable: every command on small hostile logs must end in
// a few seconds, its memory bounded by what the file's records can take whatever the file's
// fields say; special files and unfit TLS files given by path are refused before anything starts.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "FifoFeeder.h"
#include "LeqTestSupport.h"

namespace quorvant {
namespace {

namespace fs = std::filesystem;

struct ProcessRun {
    int status = -1;         // exit status; -1 when it was killed or did not end in time
    long peakKilobytes = 0;  // its peak resident memory
    std::string err;         // what it wrote to stderr
};

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// A run that goes wrong must not take the machine with it: its address space is capped far
// above what any of these files may need, and it is killed after `seconds`.
ProcessRun RunWithLimits(const std::vector<std::string>& args, int seconds)
{
    const test::TempDir scratch;
    const std::string errPath = scratch.File("stderr");
    const pid_t child = ::fork();
    if (child == 0) {
        const rlimit space{1ull << 30, 1ull << 30};
        ::setrlimit(RLIMIT_AS, &space);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::vector<char*> argv;
        for (const std::string& arg : args) {
            argv.push_back(const_cast<char*>(arg.c_str()));
        }
        argv.push_back(nullptr);
        const int quiet = ::open("/dev/null", O_WRONLY);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ProcessRun run;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int raw = 0;
    rusage usage{};
    while (::wait4(child, &raw, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::wait4(child, &raw, 0, &usage);
            return run;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.peakKilobytes = usage.ru_maxrss;
    run.err = ReadWhole(errPath);
    return run;
}

// What the records of a file of `bytes` can take in memory: the smallest stored record (29
// bytes) becomes the largest one in memory (279), with 20 % over that and 64 MiB for the
// program itself.
long BudgetKilobytes(std::uintmax_t bytes)
{
    const double records = static_cast<double>(bytes) / 29.0 * 279.0;
    return static_cast<long>((1.2 * records + 64.0 * 1024 * 1024) / 1024);
}

std::vector<fs::path> HostileLogs()
{
    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(QUORVANT_HOSTILE_DIR)) {
        if (entry.path().extension() == ".leq") {
            logs.push_back(entry.path());
        }
    }
    return logs;
}

TEST(HostileFileTest, EveryCommandStaysWithinTheFilesOwnSize)
{
    const std::vector<fs::path> logs = HostileLogs();
    ASSERT_FALSE(logs.empty());
    test::TempDir out;
    for (const fs::path& log : logs) {
        const std::string in = log.string();
        const std::vector<std::vector<std::string>> commands = {
            {"info", in},
            {"info", in, "--json"},
            {"dump", in},
            {"stats", in, "--percentile", "90"},
            {"export", in, out.File("export.txt")},
            {"plot", in, out.File("plot.png")},
            {"report", in, out.File("report.pdf")},
        };
        const long budget = BudgetKilobytes(fs::file_size(log));
        for (const std::vector<std::string>& command : commands) {
            std::vector<std::string> args{QUORVANT_CLI_PATH};
            args.insert(args.end(), command.begin(), command.end());
            const ProcessRun run = RunWithLimits(args, 30);
            SCOPED_TRACE(log.filename().string() + " " + command.front());
            // They are logs with sound records: each command does its job on them.
            EXPECT_EQ(run.status, 0);
            EXPECT_LE(run.peakKilobytes, budget);
        }
    }
}

// `monitor` with a file given by path that must not be read (a FIFO, a device) or that cannot
// serve (a key of another certificate): refused with its reason and the exit status of its kind,
// before the device is asked (there is none at port 9).
TEST(HostileFileTest, MonitorRefusesUnfitFilesBeforeItStarts)
{
    test::TempDir dir;
    const std::string keys = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=x";
    for (const std::string name : {"a", "b"}) {
        const std::string command = keys + " -keyout '" + dir.File(name + ".key") + "' -out '" +
                                    dir.File(name + ".pem") + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    const std::string fifo = dir.File("fifo");
    const std::vector<std::string> mail = {"--smtp",        "127.0.0.1:9", "--mail-to",
                                           "a@example.com", "--mail-from", "b@example.com"};
    struct Case {
        std::string what;
        std::vector<std::string> options;
        std::string fifoContent;  // what a reader that waits for the FIFO is handed
        int status;
        std::string reason;
    };
    const std::string token(24, 'k');
    const std::vector<Case> cases = {
        {"message FIFO", {"--mail-message-file", fifo}, "Hello", 1, "not a regular file"},
        {"message device", {"--mail-message-file", "/dev/zero"}, "", 1, "not a regular file"},
        {"token FIFO",
         {"--serve", "127.0.0.1:0", "--serve-token-file", fifo},
         token + "\n",
         5,
         "not a regular file"},
        {"certificate FIFO",
         {"--serve", "127.0.0.1:0", "--serve-cert", fifo, "--serve-key", dir.File("a.key")},
         ReadWhole(dir.File("a.pem")),
         5,
         "not a regular file"},
        {"certificate device",
         {"--serve", "127.0.0.1:0", "--serve-cert", "/dev/zero", "--serve-key", dir.File("a.key")},
         "",
         5,
         "not a regular file"},
        {"key of another certificate",
         {"--serve", "127.0.0.1:0", "--serve-cert", dir.File("a.pem"), "--serve-key",
          dir.File("b.key")},
         "",
         5,
         "is not the key of the certificate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(fifo);
        test::FifoFeeder feeder(fifo, c.fifoContent);
        ASSERT_TRUE(feeder.Made());
        std::vector<std::string> args{QUORVANT_CLI_PATH, "monitor", "--device",
                                      "127.0.0.1:9",     "--out",   dir.File("run.leq"),
                                      "--duration",      "2"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        if (c.options.front() == "--mail-message-file") {
            args.insert(args.end(), mail.begin(), mail.end());
        }
        const ProcessRun run = RunWithLimits(args, 30);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_LE(run.peakKilobytes, 64 * 1024) << "it read what it should have refused";
    }
}

}  // namespace
}  // namespace quorvant
