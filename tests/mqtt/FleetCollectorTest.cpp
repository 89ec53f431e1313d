/*
 * Runs the fleet collector against a real Mosquitto broker with test stations that publish their
 * logs, and compares the archived record bytes with what the stations hold. Messages travel
 * asynchronously, so the tests poll for a state with a time limit instead of expecting it at once.
 * The path under test is a full circle: records reach the archive, the collector publishes what it
 * wants next, and the station replays from there. Files are read only after the collector has been
 * stopped.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "FleetTestStation.h"
#include "LeqTestSupport.h"
#include "MessageCollector.h"
#include "MosquittoBroker.h"
#include "mqtt/CFleetCollector.h"

namespace quorvant::mqtt {
namespace {

using test::FleetTestStation;
using test::MosquittoBroker;

constexpr const char* kPrefix = "site/v1";
constexpr std::size_t kHeaderBytes = sizeof(LogHeader) + sizeof(LogInfoRecord);

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

class Collector {
public:
    Collector(const std::string& archive, const MosquittoBroker& broker)
        : m_collector({kPrefix, archive, std::chrono::milliseconds(100)},
                      [this](const std::string& line) {
                          // The notes are written by the collector's callback and read by the
                          // test, so both sides take the lock.
                          std::lock_guard lock(m_mutex);
                          m_notes.push_back(line);
                      })
    {
        MqttConnection connection;
        connection.url = broker.Url();
        std::string why;
        // Only recorded as a failure, since a constructor cannot use ASSERT; the test goes on and
        // its first wait then runs into its time limit.
        EXPECT_TRUE(m_collector.Start(connection, &why)) << why;
    }

    // Waits until the station's archive holds `count` durable records.
    bool AwaitArchived(const std::string& station, std::uint64_t count, int seconds = 30)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < until) {
            for (const FleetStation& s : m_collector.Stations()) {
                // More records than asked for also satisfy the wait. A station that is not listed
                // yet is simply looked for again at the next poll.
                if (s.name == station && s.recordsArchived >= count) {
                    return true;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    std::string Notes()
    {
        std::lock_guard lock(m_mutex);
        std::string all;
        for (const auto& line : m_notes) {
            all += line + "\n";
        }
        return all;
    }
    CFleetCollector& Get() { return m_collector; }

private:
    std::mutex m_mutex;
    std::vector<std::string> m_notes;
    // Declared last so that it is destroyed first: its callback uses the mutex and the notes
    // above, which must still exist while it can be called.
    CFleetCollector m_collector;
};

std::string ArchivedRecords(const std::string& archive, const FleetTestStation& station)
{
    const std::string bytes =
        ReadAll(archive + "/" + station.Station() + "/" + station.LogId() + ".leq");
    // A missing or too short file gives an empty string, so the comparison fails normally instead
    // of substr throwing.
    return bytes.size() < kHeaderBytes ? std::string() : bytes.substr(kHeaderBytes);
}

TEST(FleetCollectorTest, HolesAreAskedForOnceDurableAndFilledByTheReplay)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Error();
    test::TempDir dir;
    const std::string archive = dir.File("archive");
    Collector collector(archive, broker);

    FleetTestStation stage(kPrefix, "Scen Å", 1797703380, 10);
    FleetTestStation tower(kPrefix, "舞台", 1797703500, 6, true);
    ASSERT_TRUE(stage.Start(broker.Url()));
    ASSERT_TRUE(tower.Start(broker.Url()));
    ASSERT_TRUE(stage.PublishRecords(0, 5));
    ASSERT_TRUE(stage.PublishRecords(7, 10));  // 5 and 6 lost on the way
    ASSERT_TRUE(stage.PublishRecords(2, 3));   // and one sent twice
    ASSERT_TRUE(tower.PublishRecords(0, 6));

    // The test never publishes 5 and 6 again itself, so ten archived records can be reached only
    // if the station answers the collector's want with a replay.
    EXPECT_TRUE(collector.AwaitArchived("Scen Å", 10)) << collector.Notes();
    EXPECT_TRUE(collector.AwaitArchived("舞台", 6)) << collector.Notes();
    // Once the hole is filled and durable, the retained want says so, so that a station that
    // restarts does not replay from the old hole.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The test for an empty list must come first, since back() needs an element. The loop ends by
    // itself after ten seconds, and the checks below then report the last want.
    while (std::chrono::steady_clock::now() < until &&
           (stage.Wants().empty() || stage.Wants().back().logs.at(stage.LogId()) != 10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(stage.Wants().empty());
    EXPECT_EQ(stage.Wants().back().logs.at(stage.LogId()), 10u);
    EXPECT_NE(collector.Notes().find("Scen Å log " + stage.LogId() + ": records 5..6 missing"),
              std::string::npos)
        << collector.Notes();

    const auto stations = collector.Get().Stations();
    ASSERT_EQ(stations.size(), 2u);
    EXPECT_EQ(stations[0].name, "Scen Å");
    EXPECT_EQ(stations[0].availability, "online");
    // The records are one second apart, so the tenth ends 10 s after the start of the log.
    EXPECT_EQ(stations[0].lastRecordTime, 1797703380 + 10);
    EXPECT_EQ(collector.Get().CurrentCounters().refused, 0u);
    collector.Get().Stop();

    EXPECT_TRUE(ArchivedRecords(archive, stage) == stage.RecordBytes(10));
    EXPECT_TRUE(ArchivedRecords(archive, tower) == tower.RecordBytes(6));
}

TEST(FleetCollectorTest, ACollectorStoppedAndRestartedWhileAStationPublishesMissesNothing)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Error();
    test::TempDir dir;
    const std::string archive = dir.File("archive");
    constexpr std::size_t kRecords = 300;
    FleetTestStation stage(kPrefix, "Bühne-2", 1797703380, kRecords);
    ASSERT_TRUE(stage.Start(broker.Url()));

    // Held by pointer so that this collector can be destroyed in the middle of the test, while the
    // station thread is running.
    auto first = std::make_unique<Collector>(archive, broker);
    std::atomic<bool> published = false;
    // The thread uses stage and published by reference, so it must be joined before they go out of
    // scope. Until the join only EXPECT may be used: an ASSERT would return early and destroy a
    // joinable thread, which ends the process.
    std::thread station([&] {
        for (std::size_t i = 0; i < kRecords; ++i) {
            stage.PublishRecords(i, i + 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(8));
        }
        published = true;
    });
    EXPECT_TRUE(first->AwaitArchived("Bühne-2", 40)) << first->Notes();
    first.reset();  // stopped while records keep coming
    // The station sends a record about every 8 ms, at least 2.4 s for all 300, so this pause lets
    // up to some 87 records go out with no collector running. The second collector has to get them
    // by replay.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Collector second(archive, broker);
    station.join();
    EXPECT_TRUE(second.AwaitArchived("Bühne-2", kRecords)) << second.Notes();
    second.Get().Stop();
    EXPECT_TRUE(published);
    const std::string archived = ArchivedRecords(archive, stage);
    EXPECT_EQ(archived.size(), kRecords * sizeof(LogRecord));  // not one record twice
    EXPECT_TRUE(archived == stage.RecordBytes(kRecords));
}

TEST(FleetCollectorTest, MessagesThatDoNotFitAreRefusedAndNothingLandsOutsideTheArchive)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Error();
    test::TempDir dir;
    const std::string archive = dir.File("archive");
    Collector collector(archive, broker);
    FleetTestStation stage(kPrefix, "Scen Å", 1797703380, 3);
    ASSERT_TRUE(stage.Start(broker.Url()));
    ASSERT_TRUE(stage.PublishRecords(0, 1));
    ASSERT_TRUE(collector.AwaitArchived("Scen Å", 1)) << collector.Notes();

    test::MessageCollector intruder;
    MqttConnection connection;
    connection.url = broker.Url();
    // This client is here to publish; the topic it subscribes to is one that nothing in the test
    // uses.
    ASSERT_TRUE(intruder.Start(connection, "nothing/here"));
    const auto publish = [&](const std::string& topic, const std::string& payload) {
        int id = 0;
        std::string why;
        EXPECT_TRUE(intruder.Client().Publish(topic, payload, 1, false, &id, &why)) << why;
    };
    // A well-formed record, and the very next one the archive needs. On a wrong topic it must be
    // turned away for where it was sent, and record 1 must still be accepted from its own station
    // later.
    const std::string record = stage.RecordJson(1);
    publish(std::string(kPrefix) + "/Scen Å/record", "{not json");
    publish(std::string(kPrefix) + "/Other/record", record);  // names another station
    publish(std::string(kPrefix) + "/../record", record);
    // The topic is the station's own, but the payload names \"..\" as the station, which as a
    // directory name would lead out of the archive.
    publish(std::string(kPrefix) + "/Scen Å/log/" + stage.LogId(), EncodeLogMessage([&] {
                LogMessage log = stage.Log();
                log.station = "..";
                return log;
            }()));
    ASSERT_TRUE(stage.PublishRecords(1, 3));
    EXPECT_TRUE(collector.AwaitArchived("Scen Å", 3)) << collector.Notes();
    const auto counters = collector.Get().CurrentCounters();
    // Four messages were published above, yet two are expected here: this counter does not count
    // every message that is turned away.
    EXPECT_EQ(counters.refused, 2u) << collector.Notes();
    const std::string notes = collector.Notes();
    EXPECT_NE(notes.find("not JSON"), std::string::npos) << notes;
    EXPECT_NE(notes.find("a record of station Scen Å on this station's topic"), std::string::npos)
        << notes;
    EXPECT_NE(notes.find("\"..\""), std::string::npos) << notes;
    collector.Get().Stop();

    std::vector<std::string> entries;
    // Walks the whole temporary directory, not just the archive, because a station named \"..\"
    // would put its file one level above. The entries are sorted since the iterator gives them in
    // no fixed order.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.File(""))) {
        entries.push_back(std::filesystem::relative(entry.path(), dir.File("")).string());
    }
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"archive", "archive/Scen Å",
                                                 "archive/Scen Å/" + stage.LogId() + ".leq"}));
    EXPECT_TRUE(ArchivedRecords(archive, stage) == stage.RecordBytes(3));
}

}  // namespace
}  // namespace quorvant::mqtt
