// A real station (`quorvant-cli monitor --mqtt` against kestrel-sim), a real Mosquitto broker and
// the fleet collector with its archive on disk, through outages of each of them. What counts is
// the archive: every record of the station's own file, byte for byte, once, in index order.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <map>
#include <memory>
#include <thread>

#include "CliProcess.h"
#include "Eventually.h"
#include "FleetArchiveFiles.h"
#include "MosquittoBroker.h"
#include "SimProcess.h"
#include "leq/CLeqData.h"

namespace quorvant::mqtt {
namespace {

using test::CliProcess;
using test::Eventually;
using test::MosquittoBroker;
using test::ReadAll;
using test::RecordsIn;
using test::SameRecords;
using test::SimProcess;

const std::string kStation = "Scen Ä ö 舞台";
// Outages in this suite are short; the benchmarks hold them for minutes.
constexpr auto kOutage = std::chrono::seconds(4);

// `quorvant-cli fleet` on one archive folder, started and stopped as a whole.
class ArchiveCollector {
public:
    ArchiveCollector(std::string archive, const MosquittoBroker& broker, std::string folder)
        : m_archive(std::move(archive)), m_url(broker.Url()), m_folder(std::move(folder))
    {
    }

    // True once it has said that it archives.
    bool Start()
    {
        const std::string out = m_folder + "/fleet-" + std::to_string(++m_runs) + ".out";
        m_process = std::make_unique<CliProcess>(
            std::vector<std::string>{"fleet", "--broker", m_url, "--archive", m_archive}, ErrFile(),
            std::map<std::string, std::string>{}, out);
        return Eventually([&] { return ReadAll(out).find("archiving") != std::string::npos; }, 10);
    }
    // SIGTERM; whether it closed its archive and exited cleanly.
    bool Stop() { return m_process && m_process->Signal(SIGTERM) == 0; }

    // The archive's file for the log the station writes at `stationLog`.
    std::string ArchiveOf(const std::string& stationLog) const
    {
        return test::ArchiveFileOf(m_archive, kStation, stationLog);
    }
    std::uint64_t Archived(const std::string& stationLog) const
    {
        const std::string path = ArchiveOf(stationLog);
        return path.empty() ? 0 : RecordsIn(path);
    }
    std::string Notes() const { return ReadAll(ErrFile()); }

private:
    std::string ErrFile() const { return m_folder + "/fleet.err"; }

    std::string m_archive;
    std::string m_url;
    std::string m_folder;
    int m_runs = 0;
    std::unique_ptr<CliProcess> m_process;
};

class FleetEndToEndTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quorvant-fleet-e2e-XXXXXX";
        m_folder = mkdtemp(pattern);
        ASSERT_TRUE(m_sim.Start());
        ASSERT_TRUE(m_broker.Running()) << m_broker.Error();
        m_collector =
            std::make_unique<ArchiveCollector>(m_folder + "/archive 档案", m_broker, m_folder);
        ASSERT_TRUE(m_collector->Start()) << m_collector->Notes();
    }
    void TearDown() override
    {
        m_collector.reset();
        std::filesystem::remove_all(m_folder);
    }

    std::unique_ptr<CliProcess> StartStation()
    {
        return std::make_unique<CliProcess>(
            std::vector<std::string>{"monitor", "--device", m_sim.Peer(), "--community",
                                     test::kTestCommunity, "--out", Log(), "--interval", "1",
                                     "--quiet", "--mqtt", m_broker.Url(), "--station", kStation},
            ErrFile());
    }
    std::string Log() const { return m_folder + "/stage å.leq"; }
    // The file a second run with the same --out writes.
    std::string SecondLog() const { return m_folder + "/stage å(1).leq"; }
    std::string ErrFile() const { return m_folder + "/stderr.txt"; }
    std::string Said() { return ReadAll(ErrFile()) + m_collector->Notes(); }

    bool AwaitArchived(const std::string& log, std::uint64_t count, int seconds)
    {
        return Eventually([&] { return m_collector->Archived(log) >= count; }, seconds);
    }
    // After the station ended: the archive catches up with the whole of its file.
    bool AwaitWholeLog(const std::string& log)
    {
        return Eventually([&] { return m_collector->Archived(log) == RecordsIn(log); }, 15);
    }

    // The archive's file holds exactly the station's records, as stored, in index order, once;
    // and it reads as a level log with strictly increasing times.
    void ExpectArchiveIsTheStationsLog(const std::string& log)
    {
        EXPECT_TRUE(SameRecords(log, m_collector->ArchiveOf(log)))
            << m_collector->Archived(log) << " records archived, " << RecordsIn(log)
            << " recorded, or the archived records differ from the station's";

        CLeqData data;
        bool noData = false;
        ASSERT_TRUE(data.Load(m_collector->ArchiveOf(log), noData));
        const auto& records = data.Records();
        ASSERT_EQ(records.size(), RecordsIn(log));
        for (std::size_t i = 1; i < records.size(); ++i) {
            EXPECT_GT(records[i].time, records[i - 1].time) << "record " << i;
        }
    }

    std::string m_folder;
    SimProcess m_sim;
    MosquittoBroker m_broker;
    std::unique_ptr<ArchiveCollector> m_collector;
};

TEST_F(FleetEndToEndTest, ABrokerOutageUnderARunningStationIsArchivedWholeAndInOrder)
{
    auto station = StartStation();
    ASSERT_TRUE(AwaitArchived(Log(), 3, 20)) << Said();

    m_broker.Stop();
    const std::uint64_t beforeOutage = RecordsIn(Log());
    std::this_thread::sleep_for(kOutage);
    const std::uint64_t atRestart = RecordsIn(Log());
    ASSERT_GE(atRestart, beforeOutage + 3) << "the station recorded nothing during the outage";
    ASSERT_TRUE(m_broker.Start()) << m_broker.Error();
    ASSERT_TRUE(AwaitArchived(Log(), atRestart, 30)) << Said();

    EXPECT_EQ(station->Signal(SIGTERM), 0) << Said();
    ASSERT_TRUE(AwaitWholeLog(Log())) << Said();
    EXPECT_TRUE(m_collector->Stop()) << Said();
    ExpectArchiveIsTheStationsLog(Log());
}

TEST_F(FleetEndToEndTest, AStationKilledAndRestartedDuringABrokerOutageLosesAndDoublesNothing)
{
    {
        auto first = StartStation();
        ASSERT_TRUE(AwaitArchived(Log(), 3, 20)) << Said();
        m_broker.Stop();
        const std::uint64_t beforeOutage = RecordsIn(Log());
        ASSERT_TRUE(Eventually([&] { return RecordsIn(Log()) >= beforeOutage + 2; }, 10));
        first->Signal(SIGKILL);
    }
    ASSERT_GT(RecordsIn(Log()), m_collector->Archived(Log()))
        << "the killed station left nothing unarchived";

    auto second = StartStation();
    ASSERT_TRUE(Eventually([&] { return RecordsIn(SecondLog()) >= 2; }, 20)) << Said();
    ASSERT_TRUE(m_broker.Start()) << m_broker.Error();
    ASSERT_TRUE(AwaitArchived(Log(), RecordsIn(Log()), 30)) << Said();
    ASSERT_TRUE(AwaitArchived(SecondLog(), 3, 30)) << Said();

    EXPECT_EQ(second->Signal(SIGTERM), 0) << Said();
    ASSERT_TRUE(AwaitWholeLog(SecondLog())) << Said();
    EXPECT_TRUE(m_collector->Stop()) << Said();
    ExpectArchiveIsTheStationsLog(Log());
    ExpectArchiveIsTheStationsLog(SecondLog());
}

TEST_F(FleetEndToEndTest, ACollectorAwayWhileTheStationRunsAsksForWhatItMissedAndGetsIt)
{
    auto station = StartStation();
    ASSERT_TRUE(AwaitArchived(Log(), 3, 20)) << Said();

    EXPECT_TRUE(m_collector->Stop()) << Said();
    const std::uint64_t archivedWhenStopped = m_collector->Archived(Log());
    std::this_thread::sleep_for(kOutage);
    // The broker acknowledged these to the station with nobody to hand them to.
    ASSERT_GE(RecordsIn(Log()), archivedWhenStopped + 3);
    EXPECT_EQ(m_collector->Archived(Log()), archivedWhenStopped);
    ASSERT_TRUE(m_collector->Start()) << m_collector->Notes();
    ASSERT_TRUE(AwaitArchived(Log(), RecordsIn(Log()), 30)) << Said();

    EXPECT_EQ(station->Signal(SIGTERM), 0) << Said();
    ASSERT_TRUE(AwaitWholeLog(Log())) << Said();
    EXPECT_TRUE(m_collector->Stop()) << Said();
    ExpectArchiveIsTheStationsLog(Log());
    EXPECT_NE(Said().find("the collector wants log"), std::string::npos) << Said();
}

}  // namespace
}  // namespace quorvant::mqtt
