/*
 * Runs a station publisher against a real Mosquitto broker and checks what a subscriber receives.
 * A test grows a log file in a temporary folder, tells the publisher with LogGrew, and calls
 * Finish to let it send what is left; a MessageCollector gathers the messages. The count of
 * acknowledged records lives in a state file in the same folder, which ties one publisher to the
 * next and is read back to see that it claims neither too much nor too little. The cases cover
 * normal running, a broker outage, a restart, a replay on request, a damaged state file, live
 * readings and refused names.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "Eventually.h"
#include "LeqFixtureBuilder.h"
#include "MessageCollector.h"
#include "MosquittoBroker.h"
#include "leq/LogHeader.h"
#include "mqtt/CReplayState.h"
#include "mqtt/CStationPublisher.h"
#include "mqtt/MqttNames.h"
#include "mqtt/RecordMessage.h"

namespace quorvant::mqtt {
namespace {

using test::MessageCollector;
using test::MosquittoBroker;

constexpr std::uint32_t kStart = 1'797'703'380;
// The space and the non-ASCII characters are there on purpose: they must pass through topics and
// payloads unchanged.
const std::string kStation = "Scen Å 舞台";
const std::string kPrefix = "quorvant/v1";

// The leaf may have levels of its own, as in "log/" plus an id, or be the wildcard "#" for a
// subscription.
std::string StationTopic(const std::string& leaf)
{
    return Topic(kPrefix, kStation, leaf);
}

// A folder with a level log that the test grows record by record, as the recorder does.
class StationFolder {
public:
    StationFolder()
    {
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/quorvant-station-XXXXXX";
        m_folder = mkdtemp(pattern);
    }
    // Takes the logs and the state file with it. The tests declare the folder before the
    // publisher, so the publisher is destroyed first and its files are still there until then.
    ~StationFolder() { std::filesystem::remove_all(m_folder); }

    // Writes the log `name` with records 0 .. count-1 (record i ends at i+1 s). A log that is
    // there already only grows, as under the recorder.
    std::string WriteLog(const std::string& name, std::size_t count, bool octave = false)
    {
        test::LeqFixtureBuilder builder(kCurrentLogVersion);
        builder.StartTime(kStart).Flags(octave ? kLogFlagOctave : 0);
        for (std::size_t i = 0; i < count; ++i) {
            test::FixtureRecord record;
            // Time is index + 1, so a received record can be checked against its own index without
            // the file. ExpectEveryIndexInOrder depends on this.
            record.time = static_cast<std::uint32_t>(i + 1);
            record.level = 40.0f + static_cast<float>(i % 30);
            record.overload = i % 7 == 3 ? 1 : 0;
            builder.Add(record);
        }
        const std::vector<std::uint8_t> bytes = builder.Bytes();
        const std::string path = m_folder + "/" + name;
        std::error_code missing;
        // The whole log is built anew each time, but only the bytes past the present file size are
        // appended. Growing from 5 to 12 records therefore adds just the last 7 and leaves the
        // header as first written. For an existing file, count must not be smaller than before and
        // octave must stay the same, or the bytes would not continue what is on disk.
        const auto size =
            std::filesystem::exists(path, missing) ? std::filesystem::file_size(path) : 0;
        std::ofstream file(path, std::ios::binary | std::ios::app);
        file.write(reinterpret_cast<const char*>(bytes.data()) + size,
                   static_cast<std::streamsize>(bytes.size() - size));
        return path;
    }
    // Kept beside the logs and apart from any publisher object, so a second publisher on the same
    // folder picks up where the first one stopped.
    std::string StateFile() const { return m_folder + "/station.mqtt-state"; }
    std::string Path(const std::string& name) const { return m_folder + "/" + name; }

private:
    std::string m_folder;
};

MqttConnection To(const MosquittoBroker& broker)
{
    MqttConnection connection;
    connection.url = broker.Url();
    // Equal limits keep the wait between attempts at one second, so that a test with a stopped
    // broker does not outlast its time limits.
    connection.reconnectMinSeconds = 1;
    connection.reconnectMaxSeconds = 1;
    return connection;
}

StationPublisherOptions Options(const StationFolder& folder)
{
    StationPublisherOptions options;
    options.prefix = kPrefix;
    options.station = kStation;
    options.stateFile = folder.StateFile();
    options.discovery = false;
    // Short enough for several saves to fall within the 300 ms that the outage test waits before
    // it reads the state file.
    options.stateSaveInterval = std::chrono::milliseconds(50);
    return options;
}

std::vector<RecordMessage> Records(const std::vector<MessageCollector::Message>& messages)
{
    std::vector<RecordMessage> records;
    for (const auto& message : messages) {
        RecordMessage record;
        std::string why;
        // A payload that does not decode fails the test but still adds a record below, so
        // positions in the result go on matching positions in the messages.
        EXPECT_TRUE(DecodeRecordMessage(message.payload, &record, &why)) << why;
        records.push_back(record);
    }
    return records;
}

// Every index of 0 .. count-1 arrived, first arrivals in order (a replay may repeat some).
void ExpectEveryIndexInOrder(const std::vector<RecordMessage>& records, std::uint64_t from,
                             std::uint64_t count)
{
    // count is the end index and not an amount: from 10 with count 25 stands for the 15 records 10
    // to 24. With from 3 and count 6, the arrivals 3, 4, 3, 5 pass, since the second 3 is already
    // in seen and leaves expected alone. The arrivals 3, 5, 4 fail at 5, where 4 was expected.
    std::set<std::uint64_t> seen;
    std::uint64_t expected = from;
    for (const RecordMessage& record : records) {
        if (seen.insert(record.index).second) {
            EXPECT_EQ(record.index, expected) << "a record came before an earlier one";
            ++expected;
        }
        EXPECT_EQ(record.time, record.index + 1) << "record " << record.index;
    }
    // Catches records missing at the end, which the loop cannot notice, and an empty list.
    EXPECT_EQ(expected, count);
}

// Counts a repeated record once, so a resend by the publisher does not hide a missing one.
std::uint64_t DistinctCount(const std::vector<RecordMessage>& records)
{
    std::set<std::uint64_t> seen;
    for (const RecordMessage& record : records) {
        seen.insert(record.index);
    }
    return seen.size();
}

using test::Eventually;

std::uint64_t AckedInState(const StationFolder& folder)
{
    // Loads the file into a separate object, so the result is what a new publisher would find on
    // disk and not what the running one has in memory. With several logs it is the count of the
    // last entry; with none it is 0.
    CReplayState state(folder.StateFile());
    std::string why;
    EXPECT_TRUE(state.Load(&why)) << why;
    return state.Logs().empty() ? 0 : state.Logs().back().acked;
}

TEST(StationPublisherTest, EveryRecordGoesOutInOrderAfterItsRetainedLogMessage)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Error();
    MessageCollector collector;
    // Subscribes before any publisher starts, so the first availability message it sees is
    // "online" and not a kept "offline".
    ASSERT_TRUE(collector.Start(To(broker), kPrefix + "/#"));
    StationFolder folder;

    for (const bool octave : {false, true}) {
        const std::string name = octave ? "bands.leq" : "stage 1 å.leq";
        const std::string path = folder.WriteLog(name, 5, octave);
        CStationPublisher publisher(Options(folder));
        std::string why;
        ASSERT_TRUE(publisher.Start(To(broker), &why)) << why;
        // The log already has 5 records when the publisher first hears of it and grows to 12 while
        // it runs, so both the backlog and later growth are covered.
        publisher.LogGrew(path);
        folder.WriteLog(name, 12, octave);
        publisher.LogGrew(path);
        EXPECT_TRUE(publisher.Finish(std::chrono::seconds(10)));

        const std::string logId = MakeLogId(kStart, name);
        const auto logs = collector.Await(1, 10, StationTopic("log/" + logId));
        ASSERT_EQ(logs.size(), 1u) << name;
        // A broker marks a message as retained when it hands its stored copy to a new subscriber,
        // not when it passes it on live. That is why a second collector, started afterwards, is
        // needed to see the flag.
        MessageCollector later;
        ASSERT_TRUE(later.Start(To(broker), StationTopic("log/" + logId)));
        const auto kept = later.Await(1, 10);
        ASSERT_EQ(kept.size(), 1u) << "the log message is not retained";
        EXPECT_TRUE(kept[0].retained);
        LogMessage log;
        ASSERT_TRUE(DecodeLogMessage(logs[0].payload, &log, &why)) << why;
        EXPECT_EQ(log.file, name);
        EXPECT_EQ(log.octave, octave);

        std::vector<RecordMessage> records;
        for (const RecordMessage& record :
             Records(collector.Await(12, 10, StationTopic("record")))) {
            // The collector lives through both passes, so in the second one it still holds the
            // records of the first log.
            if (record.logId == logId) {
                records.push_back(record);
            }
        }
        ExpectEveryIndexInOrder(records, 0, 12);
        // The stored bytes, exactly as in the file.
        StationLogFile file;
        // Reads record 7 from the file by itself, to compare the bytes on disk with those in the
        // message.
        ASSERT_TRUE(file.Open(path, &why)) << why;
        std::string bytes;
        ASSERT_TRUE(file.ReadRecord(7, &bytes, &why));
        EXPECT_EQ(records[7].raw, bytes);
        EXPECT_EQ(records[7].station, kStation);
        EXPECT_EQ(AckedInState(folder), 12u) << name;
    }
    // "online" while it ran, "offline" when it finished, and that is kept.
    const auto availability = collector.Await(4, 5, StationTopic("availability"));
    // Two passes give an "online" and an "offline" each. The checks look at the first and the last
    // message, which hold however the ones between them fall.
    ASSERT_GE(availability.size(), 2u);
    EXPECT_EQ(availability.front().payload, "online");
    EXPECT_EQ(availability.back().payload, "offline");
    MessageCollector later;
    ASSERT_TRUE(later.Start(To(broker), StationTopic("availability")));
    const auto kept = later.Await(1, 10);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].payload, "offline");
    EXPECT_TRUE(kept[0].retained);
}

// The recorder sets a log's start time once the device's clock is known, before the first
// record; a publisher told of the log before that must not keep the first start time and id.
TEST(StationPublisherTest, ALogWhoseStartTimeIsSetBeforeItsFirstRecordGoesOutUnderItsFinalId)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Error();
    MessageCollector collector;
    ASSERT_TRUE(collector.Start(To(broker), kPrefix + "/#"));
    StationFolder folder;
    const std::string name = "clock set.leq";
    const std::string path = folder.Path(name);
    // Rewrites the file from the start, unlike WriteLog, because the start time in the header has
    // to change and appending would leave the old one.
    const auto writeLog = [&](std::uint32_t start, std::size_t records) {
        test::LeqFixtureBuilder builder(kCurrentLogVersion);
        builder.StartTime(start);
        for (std::size_t i = 0; i < records; ++i) {
            test::FixtureRecord record;
            record.time = static_cast<std::uint32_t>(i + 1);
            builder.Add(record);
        }
        const std::vector<std::uint8_t> bytes = builder.Bytes();
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    };

    CStationPublisher publisher(Options(folder));
    std::string why;
    ASSERT_TRUE(publisher.Start(To(broker), &why)) << why;
    // A log with a header and no records, 7 s before the final start time. The log id includes the
    // start time, so the two versions have different ids.
    writeLog(kStart - 7, 0);
    publisher.LogGrew(path);
    // Gives the publisher time to act on the early header. Without the pause it might first look
    // at the file after the rewrite, and the test would pass without proving anything.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    writeLog(kStart, 3);
    publisher.LogGrew(path);
    EXPECT_TRUE(publisher.Finish(std::chrono::seconds(10)));

    // Takes messages of all topics, as the old id could show up under log/ as well as in other
    // places.
    const auto messages = collector.Await(1, 2);
    for (const auto& message : messages) {
        EXPECT_EQ(message.topic.find(MakeLogId(kStart - 7, name)), std::string::npos)
            << "published under the start time the recorder replaced: " << message.topic;
    }
    std::vector<RecordMessage> records;
    for (const RecordMessage& record : Records(collector.Await(3, 10, StationTopic("record")))) {
        EXPECT_EQ(record.logId, MakeLogId(kStart, name));
        records.push_back(record);
    }
    ExpectEveryIndexInOrder(records, 0, 3);
    EXPECT_EQ(collector.Await(1, 1, StationTopic("log/" + MakeLogId(kStart, name))).size(), 1u);
}

TEST(StationPublisherTest, RecordsOfABrokerOutageArriveInOrderOnceItIsBack)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Error();
    StationFolder folder;
    const std::string path = folder.WriteLog("outage.leq", 3);
    CStationPublisher publisher(Options(folder));
    std::string why;
    ASSERT_TRUE(publisher.Start(To(broker), &why)) << why;
    publisher.LogGrew(path);
    // Waits for the first three to be acknowledged before the broker stops; the checks for 3 in
    // the state file and for index 3 as the first new record rest on this.
    ASSERT_TRUE(
        Eventually([&] { return publisher.CurrentCounters().recordsAcknowledged >= 3; }, 10));

    broker.Stop();
    for (std::size_t count = 4; count <= 40; ++count) {
        folder.WriteLog("outage.leq", count);
        publisher.LogGrew(path);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Records 3 to 39 are in the file but have not been acknowledged, so the saved count has to
    // stay at 3. A higher one would make a restart skip them.
    EXPECT_EQ(AckedInState(folder), 3u) << "the state claims what the broker never had";

    MessageCollector collector;
    ASSERT_TRUE(broker.Start()) << broker.Error();
    ASSERT_TRUE(collector.Start(To(broker), StationTopic("record")));
    // Finishing while the broker is away leaves the rest for the next run, so it waits here.
    ASSERT_TRUE(Eventually([&] { return publisher.CurrentCounters().connected; }, 15));
    EXPECT_TRUE(publisher.Finish(std::chrono::seconds(15)));
    // 40 records less the 3 sent before the outage leaves 37. Repeats are allowed for, since a
    // record may have been sent without its acknowledgement coming back.
    const auto records = Records(collector.Await(37, 10));
    ExpectEveryIndexInOrder(records, 3, 40);
    EXPECT_EQ(AckedInState(folder), 40u);
    bool toldLost = false;
    // Either wording will do: which one appears depends on whether the break or a failed new
    // attempt is noted.
    for (const std::string& note : publisher.TakeNotes()) {
        toldLost = toldLost || note.find("MQTT: lost the connection") != std::string::npos ||
                   note.find("MQTT: cannot reach the broker") != std::string::npos;
    }
    EXPECT_TRUE(toldLost);
}

TEST(StationPublisherTest, ARestartPublishesFromWhatTheBrokerAcknowledged)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Error();
    StationFolder folder;
    const std::string path = folder.WriteLog("restart.leq", 10);
    {
        // The inner block destroys this publisher before the next one starts, so what passes
        // between them is the state file alone.
        CStationPublisher publisher(Options(folder));
        std::string why;
        ASSERT_TRUE(publisher.Start(To(broker), &why)) << why;
        publisher.LogGrew(path);
        EXPECT_TRUE(publisher.Finish(std::chrono::seconds(10)));
    }
    ASSERT_EQ(AckedInState(folder), 10u);
    // The recorder went on while no publisher ran (it was killed, say).
    folder.WriteLog("restart.leq", 25);

    MessageCollector collector;
    ASSERT_TRUE(collector.Start(To(broker), StationTopic("#")));
    // This one gets no LogGrew call. It has to find the log through the state file and see by
    // itself that the file went from 10 to 25 records.
    CStationPublisher publisher(Options(folder));
    std::string why;
    ASSERT_TRUE(publisher.Start(To(broker), &why)) << why;
    EXPECT_TRUE(publisher.Finish(std::chrono::seconds(10)));
    const auto records = Records(collector.Await(15, 10, StationTopic("record")));
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front().index, 10u) << "records the broker had were published again";
    ExpectEveryIndexInOrder(records, 10, 25);
    // Exactly 25 - 10 records: the first run finished with everything acknowledged, so nothing is
    // due to be repeated.
    EXPECT_EQ(records.size(), 15u);
    // The replay is announced by its log message first.
    const auto all = collector.Await(1, 1);
    ASSERT_FALSE(all.empty());
    bool logFirst = false;
    // Stops at whichever comes first, a log message or a record, and passes over other topics such
    // as availability. If neither turns up, logFirst stays false and the check fails.
    for (const auto& message : all) {
        if (message.topic.find("/log/") != std::string::npos) {
            logFirst = true;
            break;
        }
        if (message.topic == StationTopic("record")) {
            break;
        }
    }
    EXPECT_TRUE(logFirst);
}

TEST(StationPublisherTest, ACollectorsWantReplaysFromItsIndex)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Error();
    StationFolder folder;
    const std::string path = folder.WriteLog("want.leq", 20);
    MessageCollector collector;
    ASSERT_TRUE(collector.Start(To(broker), StationTopic("record")));
    CStationPublisher publisher(Options(folder));
    std::string why;
    ASSERT_TRUE(publisher.Start(To(broker), &why)) << why;
    publisher.LogGrew(path);
    // All 20 must be in before the request goes out, or the replayed records would mix with the
    // first sending and the positions checked below would shift.
    ASSERT_EQ(DistinctCount(Records(collector.Await(20, 10))), 20u);

    WantMessage want;
    want.logs[MakeLogId(kStart, "want.leq")] = 14;
    // An id the station does not know must not stop the replay of the other log; it is reported in
    // a note instead.
    want.logs["1797703380-00000000"] = 3;  // a log this station never had
    int id = 0;
    ASSERT_TRUE(collector.Client().Publish(StationTopic("want"), EncodeWantMessage(want), 1, true,
                                           &id, &why))
        << why;
    // Await returns earlier messages too, so this is the first 20 plus the replayed 14 to 19, 26
    // in all. Position 20 therefore holds index 14, which is i - 6.
    const auto records = Records(collector.Await(26, 10));
    ASSERT_EQ(records.size(), 26u);
    for (std::size_t i = 20; i < 26; ++i) {
        EXPECT_EQ(records[i].index, i - 6);
    }
    EXPECT_TRUE(publisher.Finish(std::chrono::seconds(5)));
    bool toldUnknown = false;
    for (const std::string& note : publisher.TakeNotes()) {
        toldUnknown =
            toldUnknown || note.find("this station no longer has that log") != std::string::npos;
    }
    EXPECT_TRUE(toldUnknown);
}

TEST(StationPublisherTest, ADamagedStateIsToldAndPublishingStartsAfresh)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Error();
    StationFolder folder;
    struct Case {
        const char* name;
        std::string content;
        const char* note;
    };
    // The first three contents cannot be used as a state at all. The last one is well formed but
    // names a log that was never written, so its note is about the missing file and not about
    // damage.
    const Case cases[] = {
        {"not JSON", "{\"format\":\"quorvant-mqtt-replay-1\",\"logs\":[{", "is damaged"},
        {"a stranger's file", "{\"logs\":[]}", "is not one this program wrote"},
        {"a negative count",
         "{\"format\":\"quorvant-mqtt-replay-1\",\"logs\":[{\"log_id\":\"1-2\",\"file\":\"/x\","
         "\"acked\":-4}]}",
         "has a damaged entry"},
        {"a log that is gone",
         "{\"format\":\"quorvant-mqtt-replay-1\",\"logs\":[{\"log_id\":\"1-2\",\"file\":\"" +
             folder.Path("gone.leq") + "\",\"acked\":4}]}",
         "its unpublished records cannot be replayed"},
    };
    for (const Case& c : cases) {
        // The temporary stream closes at the end of the statement, so the content is on disk
        // before the publisher starts and reads it.
        std::ofstream(folder.StateFile(), std::ios::trunc) << c.content;
        const std::string path = folder.WriteLog("fresh.leq", 4);
        CStationPublisher publisher(Options(folder));
        std::string why;
        ASSERT_TRUE(publisher.Start(To(broker), &why)) << c.name << ": " << why;
        publisher.LogGrew(path);
        EXPECT_TRUE(publisher.Finish(std::chrono::seconds(10))) << c.name;
        bool told = false;
        for (const std::string& note : publisher.TakeNotes()) {
            told = told || note.find(c.note) != std::string::npos;
        }
        EXPECT_TRUE(told) << c.name;
        // Also shows that the bad file was replaced, because AckedInState fails the test when the
        // state does not load.
        EXPECT_EQ(AckedInState(folder), 4u) << c.name;
        // WriteLog only appends, so the file is removed to let the next case start again from an
        // empty folder entry.
        std::filesystem::remove(path);
    }
}

TEST(StationPublisherTest, LiveReadingsAreThinnedAndStatusIsRetained)
{
    MosquittoBroker broker;
    ASSERT_TRUE(broker.Running()) << broker.Error();
    StationFolder folder;
    MessageCollector collector;
    ASSERT_TRUE(collector.Start(To(broker), StationTopic("#")));
    CStationPublisher publisher(Options(folder));
    std::string why;
    ASSERT_TRUE(publisher.Start(To(broker), &why)) << why;
    // Connects before the clock starts, so that the measured time is spent offering readings and
    // not waiting for the broker.
    ASSERT_TRUE(Eventually([&] { return publisher.CurrentCounters().connected; }, 10));
    const auto begin = std::chrono::steady_clock::now();
    // 40 readings at 25 ms apart take at least a second, far above the two a second that may go
    // out.
    for (int i = 0; i < 40; ++i) {
        publisher.OfferLive("{\"type\":\"reading\",\"readingCount\":" + std::to_string(i) + "}");
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    publisher.OfferStatus("{\"log\":{\"running\":true}}");
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    ASSERT_EQ(collector.Await(1, 5, StationTopic("status")).size(), 1u);
    MessageCollector later;
    ASSERT_TRUE(later.Start(To(broker), StationTopic("status")));
    const auto status = later.Await(1, 10);
    ASSERT_EQ(status.size(), 1u);
    EXPECT_TRUE(status[0].retained);
    EXPECT_EQ(status[0].payload, "{\"log\":{\"running\":true}}");
    const auto live = collector.Await(1, 1, StationTopic("live"));
    EXPECT_GE(live.size(), 1u);
    // The extra 1 is for the reading sent at the very start: over 1.0 s, messages at 0, 0.5 and
    // 1.0 s make 3.
    EXPECT_LE(static_cast<double>(live.size()), seconds * 2.0 + 1.0) << "more than 2 a second";
    EXPECT_FALSE(live.front().retained);
    publisher.Finish(std::chrono::seconds(2));
}

TEST(StationPublisherTest, ANameThatCannotBeATopicLevelIsRefused)
{
    StationFolder folder;
    // One case per rule: empty, a level separator, a wildcard character, a parent folder name, and
    // a name of 65 characters, which is over the length limit.
    for (const std::string& name :
         std::vector<std::string>{"", "a/b", "cam+1", "..", std::string(65, 'x')}) {
        StationPublisherOptions options = Options(folder);
        options.station = name;
        CStationPublisher publisher(options);
        MqttConnection connection;
        // No broker is needed, because the name has to be refused first. The reason is checked for
        // "the station name" so that a failed connection cannot pass for the refusal.
        connection.url = "mqtt://127.0.0.1:1";
        std::string why;
        EXPECT_FALSE(publisher.Start(connection, &why)) << name;
        EXPECT_NE(why.find("the station name"), std::string::npos) << why;
    }
}

}  // namespace
}  // namespace quorvant::mqtt
