#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CliProcess.h"
#include "Eventually.h"
#include "FleetArchiveFiles.h"
#include "SimProcess.h"

namespace quorvant::bench {

using Clock = std::chrono::steady_clock;

inline double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A figure against its target, printed as the other benchmarks print their ratios.
struct Verdict {
    bool allMet = true;

    void AtMost(const std::string& name, double value, double target, const std::string& meaning)
    {
        Print(name, value, "<=", target, value <= target, meaning);
    }
    void AtLeast(const std::string& name, double value, double target, const std::string& meaning)
    {
        Print(name, value, ">=", target, value >= target, meaning);
    }

private:
    void Print(const std::string& name, double value, const char* relation, double target, bool met,
               const std::string& meaning)
    {
        allMet = allMet && met;
        std::printf("ratio %-40s %10.4f (target %s %g) %s  %s\n", name.c_str(), value, relation,
                    target, met ? "MET" : "MISSED", meaning.c_str());
        std::fflush(stdout);
    }
};

// The processor time a running process has used so far, from /proc; -1 when it cannot be read.
inline double CpuSecondsOf(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const std::size_t close = text.rfind(')');
    if (close == std::string::npos) {
        return -1.0;
    }
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int index = 3; index <= 15 && fields >> field; ++index) {
        if (index == 14) {
            user = std::stoull(field);
        } else if (index == 15) {
            system = std::stoull(field);
        }
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// `quorvant-cli fleet` on an archive folder, as a benchmark starts and stops it.
class CollectorProcess {
public:
    CollectorProcess(std::string url, std::string archive)
        : m_url(std::move(url)), m_archive(std::move(archive))
    {
    }

    // True once it has said that it archives.
    bool Start()
    {
        m_out = m_archive + ".fleet-" + std::to_string(++m_runs) + ".out";
        m_process = std::make_unique<test::CliProcess>(
            std::vector<std::string>{"fleet", "--broker", m_url, "--archive", m_archive},
            m_archive + ".fleet.err", std::map<std::string, std::string>{}, m_out);
        return test::Eventually(
            [&] { return test::ReadAll(m_out).find("archiving") != std::string::npos; }, 10);
    }
    // Processor time so far, seconds; -1 when it does not run.
    double CpuSeconds() const
    {
        return m_process && m_process->Pid() > 0 ? CpuSecondsOf(m_process->Pid()) : -1.0;
    }
    // SIGTERM; whether it closed the archive and exited cleanly. Its last words are printed.
    bool Stop()
    {
        if (!m_process || m_process->Pid() <= 0) {
            return false;
        }
        const bool clean = m_process->Signal(SIGTERM) == 0;
        const std::string said = test::ReadAll(m_out);
        const std::size_t last = said.rfind("Records archived");
        std::printf("fleet: %s", last == std::string::npos ? "said nothing at the end\n"
                                                           : said.substr(last).c_str());
        return clean;
    }

private:
    std::string m_url;
    std::string m_archive;
    std::string m_out;
    int m_runs = 0;
    std::unique_ptr<test::CliProcess> m_process;
};

// A real station: kestrel-sim and `quorvant-cli monitor --mqtt` at 1-s intervals.
class RealStation {
public:
    RealStation(std::string name, std::string folder) : m_name(std::move(name))
    {
        m_log = folder + "/" + m_name + ".leq";
        m_err = folder + "/" + m_name + ".stderr.txt";
    }

    bool Start(const std::string& brokerUrl, bool mqtt = true)
    {
        if (m_sim.Port() == 0 && !m_sim.Start()) {
            return false;
        }
        std::vector<std::string> args = {
            "monitor", "--device", m_sim.Peer(), "--community", test::kTestCommunity,
            "--out",   m_log,      "--interval", "1",           "--quiet"};
        if (mqtt) {
            args.insert(args.end(), {"--mqtt", brokerUrl, "--station", m_name});
        }
        m_monitor = std::make_unique<test::CliProcess>(args, m_err);
        return true;
    }
    // SIGTERM; whether it exited cleanly. Its processor time is then CpuSeconds().
    bool Stop() { return m_monitor && m_monitor->Signal(SIGTERM) == 0; }
    double CpuSeconds() const { return m_monitor ? m_monitor->CpuSeconds() : -1.0; }

    const std::string& Name() const { return m_name; }
    const std::string& Log() const { return m_log; }
    std::string ArchiveOf(const std::string& archive) const
    {
        return test::ArchiveFileOf(archive, m_name, m_log);
    }
    std::uint64_t Archived(const std::string& archive) const
    {
        const std::string path = ArchiveOf(archive);
        return path.empty() ? 0 : test::RecordsIn(path);
    }

private:
    std::string m_name;
    std::string m_log;
    std::string m_err;
    test::SimProcess m_sim;
    std::unique_ptr<test::CliProcess> m_monitor;
};

using RealStations = std::vector<std::unique_ptr<RealStation>>;

// Records in the stations' own files.
inline std::uint64_t RecordedBy(const RealStations& stations)
{
    std::uint64_t recorded = 0;
    for (const auto& station : stations) {
        recorded += test::RecordsIn(station->Log());
    }
    return recorded;
}

inline std::uint64_t ArchivedOf(const RealStations& stations, const std::string& archive)
{
    std::uint64_t archived = 0;
    for (const auto& station : stations) {
        archived += station->Archived(archive);
    }
    return archived;
}

// Compares each station's archive file with its own: records missing go to `lost`, a file that
// differs otherwise (doubled, out of order, other bytes) counts one in `wrong`.
inline void CheckArchive(const RealStations& stations, const std::string& archive,
                         std::uint64_t* lost, std::uint64_t* wrong)
{
    for (const auto& station : stations) {
        const std::uint64_t count = test::RecordsIn(station->Log());
        if (!test::SameRecords(station->Log(), station->ArchiveOf(archive))) {
            *lost += count - std::min(count, station->Archived(archive));
            ++*wrong;
        }
    }
}

inline std::string TempFolder(const char* name)
{
    std::string pattern = "/tmp/quorvant-" + std::string(name) + "-XXXXXX";
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

}  // namespace quorvant::bench
