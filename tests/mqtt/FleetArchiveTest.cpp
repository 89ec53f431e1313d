/*
 * Checks that a fleet archive rebuilds a station's log byte for byte from decoded messages,
 * whatever order they come in. A real log is written to a temporary directory, and its stored
 * records are encoded and decoded as they would be on the way to the collector, then handed to the
 * archive. A log announcement must reach the archive before it can append that log's records;
 * earlier ones are held. The tests then compare the result of each record, the count the archive
 * wants next, its notes and the bytes on disk, also after a restart.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LeqTestSupport.h"
#include "leq/CLeqData.h"
#include "leq/CLeqFileWriter.h"
#include "mqtt/CFleetArchive.h"
#include "mqtt/MqttNames.h"

namespace quorvant {
namespace {

using Kind = CFleetArchive::RecordResult::Kind;
// Byte comparisons start after these structures, because the archive keeps a record count of its
// own in the header.
constexpr std::size_t kHeaderBytes = sizeof(LogHeader) + sizeof(LogInfoRecord);
constexpr const char* kStation = "Scen Å";

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A station's log written by the program's own writer, and the messages it publishes for it.
class StationLog {
public:
    // Writes count records through CLeqFileWriter and keeps the finished file in memory as the
    // reference. Failures here are EXPECTs, so the constructor runs on and the test that uses the
    // object reports them.
    StationLog(const test::TempDir& dir, bool octave, std::size_t count)
        : m_octave(octave), m_path(dir.File("Scen Å 2026-12-19.leq"))
    {
        m_header.version = kCurrentLogVersion;
        m_header.flags = octave ? kLogFlagOctave : 0;
        m_header.startTime = 1797703380;
        m_header.recordCount = 0;
        m_info.tag = kLogInfoTag;
        m_info.logInterval = 1.0;
        // The place holds Å as the single byte C5, while the station name in this source is UTF-8.
        // The first test reads the place back from the archive to show that this byte survives the
        // trip through JSON.
        std::strcpy(m_info.place, "Scen \xc5");
        CLeqFileWriter writer;
        EXPECT_TRUE(writer.Create(m_path, m_header, m_info, WriteSafety::Buffered));
        for (std::uint32_t i = 0; i < count; ++i) {
            OctaveLogRecord r{};
            // The time differs in every record, so no two are equal as bytes and a swapped or
            // repeated record shows up in the comparison, even though the levels repeat after 17
            // records.
            r.time = i + 1;
            r.level = 50.0f + static_cast<float>(i % 17) * 0.37f;
            r.intervalLeq = r.level - 0.5f;
            r.sessionLeq = r.minLevel = 40.0f;
            r.maxLevel = r.peak = 90.0f;
            r.duration = 1.0f;
            for (int b = 0; b < kBandCount; ++b) {
                // The value depends on both band and record, so bands that change places are
                // noticed: band 3 of record 7 gets 30 + 3 + 2 = 35.
                r.bandLevel[b] = r.bandIntervalLeq[b] = 30.0f + b + i % 5;
            }
            r.temperature = r.humidity = r.windSpeed = r.windDirection = r.reserved = kNotRecorded;
            if (octave) {
                EXPECT_TRUE(writer.Append(r));
            } else {
                LogRecord plain{};
                // Copies the leading fields both record types share, which relies on their layouts
                // being the same up to kBroadbandFieldsSize. The fields after that are set by
                // hand; temperature gets a real value so that a recorded field is tested beside
                // the unrecorded ones.
                std::memcpy(&plain, &r, kBroadbandFieldsSize);
                plain.temperature = 20.0f;
                plain.humidity = plain.windSpeed = plain.windDirection = plain.reserved =
                    kNotRecorded;
                EXPECT_TRUE(writer.Append(plain));
            }
        }
        EXPECT_TRUE(writer.Close());
        // Read only after Close, since the writer was opened as buffered and the file may be
        // incomplete before that.
        m_bytes = ReadAll(m_path);
    }

    LogMessage Announcement() const
    {
        return MakeLogMessage(kStation, "Scen Å 2026-12-19.leq", m_header, m_info);
    }
    std::string LogId() const { return Announcement().logId; }
    // Stored sizes in bytes, used to find a record in the file image: broadband record 2 starts 2
    // * 59 = 118 bytes after the header part. They must equal the sizes of the two record
    // structures, because Record copies a whole structure from that offset.
    std::size_t RecordSize() const { return m_octave ? 279 : 59; }
    std::string Records() const { return m_bytes.substr(kHeaderBytes); }

    // Record i as the collector receives it: encoded by the station's codec and decoded.
    RecordMessage Record(std::size_t i) const
    {
        // The index is the record's position in the file counted from 0, not its time, which is i
        // + 1.
        const RecordOrigin origin{kStation, LogId(), i, m_header.startTime};
        const char* raw = m_bytes.data() + kHeaderBytes + i * RecordSize();
        std::string json;
        if (m_octave) {
            OctaveLogRecord r;
            std::memcpy(&r, raw, sizeof r);
            json = EncodeRecordMessage(r, origin);
        } else {
            LogRecord r;
            std::memcpy(&r, raw, sizeof r);
            json = EncodeRecordMessage(r, origin);
        }
        RecordMessage m;
        std::string why;
        EXPECT_TRUE(DecodeRecordMessage(json, &m, &why)) << why;
        return m;
    }

private:
    bool m_octave;
    std::string m_path;
    LogHeader m_header{};
    LogInfoRecord m_info{};
    std::string m_bytes;
};

struct Notes {
    std::vector<std::string> lines;
    CFleetArchive::NoteSink Sink()
    {
        // The sink keeps a pointer to this object, so Notes must outlive the archive it is given
        // to; the tests declare it first for that reason.
        return [this](const std::string& line) { lines.push_back(line); };
    }
    bool Has(const std::string& part) const
    {
        for (const auto& line : lines) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }
};

TEST(FleetArchiveTest, RecordsInAnyOrderWithDuplicatesBecomeAByteExactCopyTheLoaderReads)
{
    for (const bool octave : {false, true}) {
        test::TempDir dir;
        const StationLog station(dir, octave, 12);
        Notes notes;
        const std::string archiveDir = dir.File("archive");
        {
            // The inner scope destroys the archive before its file is read back below.
            CFleetArchive archive(archiveDir, notes.Sink());
            std::string why;
            ASSERT_TRUE(archive.Open(&why)) << why;
            ASSERT_TRUE(archive.AddLog(station.Announcement(), &why)) << why;

            // Only the first record beyond a gap opens a hole: with 2 due next, 5 opens it and 7
            // merely joins the wait. A hole counts as filled only when nothing is held any more,
            // so 3 takes 4 and 5 in with it but 7 still waits for 6. Later 10 opens a second hole,
            // which 9 fills.
            const struct {
                std::size_t index;
                Kind kind;
                bool holeOpened;
                bool holeFilled;
            } steps[] = {
                {0, Kind::Appended, false, false},  {1, Kind::Appended, false, false},
                {1, Kind::Duplicate, false, false}, {5, Kind::Held, true, false},
                {7, Kind::Held, false, false},      {5, Kind::Duplicate, false, false},
                {2, Kind::Appended, false, false},  {4, Kind::Held, false, false},
                {3, Kind::Appended, false, false},  // 3, 4, 5 in; 6 still missing
                {6, Kind::Appended, false, true},   {0, Kind::Duplicate, false, false},
                {8, Kind::Appended, false, false},  {10, Kind::Held, true, false},
                {9, Kind::Appended, false, true},   {11, Kind::Appended, false, false},
            };
            for (const auto& step : steps) {
                const auto result = archive.AddRecord(station.Record(step.index));
                EXPECT_EQ(result.kind, step.kind) << "index " << step.index;
                EXPECT_EQ(result.holeOpened, step.holeOpened) << "index " << step.index;
                EXPECT_EQ(result.holeFilled, step.holeFilled) << "index " << step.index;
            }
            // The second arrivals of 1, 5 and 0. Record 5 was only held when it came again, so
            // held records count as present too.
            EXPECT_EQ(archive.DuplicatesDropped(), 3u);
            // Nothing is asked for as held before it is durable.
            EXPECT_EQ(archive.Want(kStation).logs.at(station.LogId()), 0u);
            EXPECT_TRUE(archive.HasUnsynced());
            ASSERT_TRUE(archive.Sync());
            // The want is the index of the next record needed. It jumps from 0 to 12 with the
            // sync, although all twelve records were appended before it.
            EXPECT_EQ(archive.Want(kStation).logs.at(station.LogId()), 12u);
            // The note is made when 5 arrives and 2 is due, hence 2..4. The note about filling
            // runs to 7, the last held record that 6 released.
            EXPECT_TRUE(notes.Has("records 2..4 missing")) << notes.lines.front();
            EXPECT_TRUE(notes.Has("hole filled, records 2..7 archived"));
            EXPECT_EQ(archive.NewestLogPath(kStation), archive.LogPath(kStation, station.LogId()));
        }
        const std::string path = archiveDir + "/Scen Å/" + station.LogId() + ".leq";
        const std::string archived = ReadAll(path);
        // An ASSERT, because the header copy and the substr below need a file at least this long.
        // The broadband case has 12 * 59 = 708 bytes of records.
        ASSERT_EQ(archived.size(), kHeaderBytes + 12 * station.RecordSize());
        EXPECT_TRUE(archived.substr(kHeaderBytes) == station.Records()) << "octave " << octave;
        LogHeader header;
        std::memcpy(&header, archived.data(), sizeof header);
        EXPECT_EQ(header.recordCount, 12u);  // the archive's own count

        CLeqData loaded;
        bool noData = false;
        ASSERT_TRUE(loaded.Load(path, noData)) << path;
        EXPECT_EQ(loaded.RecordCount(), 12u);
        EXPECT_EQ(loaded.IsOctave(), octave);
        EXPECT_EQ(std::string(loaded.LogInfo().place), "Scen \xc5");
    }
}

TEST(FleetArchiveTest, ARestartedArchiveKnowsWhereEachLogStandsAndCutsAPartialRecord)
{
    test::TempDir dir;
    const StationLog station(dir, false, 10);
    const std::string archiveDir = dir.File("archive");
    Notes notes;
    {
        CFleetArchive archive(archiveDir, notes.Sink());
        std::string why;
        ASSERT_TRUE(archive.Open(&why)) << why;
        ASSERT_TRUE(archive.AddLog(station.Announcement(), &why)) << why;
        for (std::size_t i = 0; i < 5; ++i) {
            archive.AddRecord(station.Record(i));
        }
    }
    const std::string path = archiveDir + "/Scen Å/" + station.LogId() + ".leq";
    {
        // A crash part-way through the next append, and files the collector did not write.
        std::ofstream(path, std::ios::binary | std::ios::app) << std::string(20, '\x7f');
        std::ofstream(archiveDir + "/Scen Å/1-00000000.leq", std::ios::binary) << "not a log";
        std::ofstream(archiveDir + "/Scen Å/notes.txt") << "kept";
    }
    CFleetArchive archive(archiveDir, notes.Sink());
    std::string why;
    ASSERT_TRUE(archive.Open(&why)) << why;
    // Asked before any announcement, so the 5 can only come from the file on disk. Comparing the
    // whole map also shows that neither of the two foreign files is taken for a log.
    EXPECT_EQ(archive.Want(kStation).logs,
              (std::map<std::string, std::uint64_t>{{station.LogId(), 5}}));
    EXPECT_TRUE(notes.Has("1-00000000.leq is not an archive log"));
    EXPECT_EQ(ReadAll(archiveDir + "/Scen Å/1-00000000.leq"), "not a log");

    // The replay from the want, overlapping what is there.
    ASSERT_TRUE(archive.AddLog(station.Announcement(), &why)) << why;
    // Records 3 and 4 are already in the file and come back as duplicates; 5 to 9 continue it. The
    // comparison after Close would fail if the fragment were still between records 4 and 5.
    for (std::size_t i = 3; i < 10; ++i) {
        const auto result = archive.AddRecord(station.Record(i));
        EXPECT_EQ(result.kind, i < 5 ? Kind::Duplicate : Kind::Appended) << i;
    }
    ASSERT_TRUE(archive.Close());
    EXPECT_TRUE(ReadAll(path).substr(kHeaderBytes) == station.Records());

    // A log id whose file cannot be read back is never overwritten.
    LogMessage other = station.Announcement();
    // The same id as the foreign file from above, so the announcement leads to a path that is
    // already taken by something that is no log.
    other.logId = "1-00000000";
    CFleetArchive again(archiveDir, notes.Sink());
    ASSERT_TRUE(again.Open(&why));
    EXPECT_FALSE(again.AddLog(other, &why));
    EXPECT_NE(why.find("left alone"), std::string::npos) << why;
    EXPECT_EQ(ReadAll(archiveDir + "/Scen Å/1-00000000.leq"), "not a log");
}

TEST(FleetArchiveTest, RecordsBeforeTheirLogOrOfTheWrongFormWaitOrAreRefused)
{
    test::TempDir dir;
    const StationLog station(dir, false, 4);
    const StationLog octaveStation(dir, true, 1);
    Notes notes;
    CFleetArchive archive(dir.File("archive"), notes.Sink());
    std::string why;
    ASSERT_TRUE(archive.Open(&why)) << why;

    // The retained announcement may come after the first records.
    auto first = archive.AddRecord(station.Record(0));
    EXPECT_EQ(first.kind, Kind::Held);
    // Even index 0 opens a hole here: what is missing is the log itself, not an earlier record.
    EXPECT_TRUE(first.holeOpened);
    EXPECT_EQ(archive.AddRecord(station.Record(1)).kind, Kind::Held);
    EXPECT_EQ(archive.Want(kStation).logs.at(station.LogId()), 0u);
    ASSERT_TRUE(archive.AddLog(station.Announcement(), &why)) << why;
    // Appended rather than Held shows that AddLog has already written the waiting records 0 and 1;
    // the durable count of 3 confirms it.
    EXPECT_EQ(archive.AddRecord(station.Record(2)).kind, Kind::Appended);
    ASSERT_TRUE(archive.Sync());
    EXPECT_EQ(archive.DurableCount(kStation, station.LogId()), 3u);

    // An octave record relabelled as the next one due in the broadband log, so that its size is
    // the only thing wrong with it. The refusal must leave index 3 free for the right record,
    // which is appended afterwards.
    RecordMessage wrongForm = octaveStation.Record(0);
    wrongForm.logId = station.LogId();
    wrongForm.index = 3;
    const auto refused = archive.AddRecord(wrongForm);
    EXPECT_EQ(refused.kind, Kind::Refused);
    EXPECT_NE(refused.why.find("279 bytes, the log's records 59"), std::string::npos)
        << refused.why;
    EXPECT_EQ(archive.AddRecord(station.Record(3)).kind, Kind::Appended);
}

// With the bound of 4096, records 1 to 4115 are offered while 0 is missing. Those from 1 to 4096
// are kept and the last 19 are let go, although their result is still Held.
TEST(FleetArchiveTest, HeldRecordsAreBoundedAndTheReplayBringsTheRest)
{
    test::TempDir dir;
    const std::size_t total = CFleetArchive::kMaxHeldRecords + 20;
    const StationLog station(dir, false, total);
    Notes notes;
    CFleetArchive archive(dir.File("archive"), notes.Sink());
    std::string why;
    ASSERT_TRUE(archive.Open(&why) && archive.AddLog(station.Announcement(), &why)) << why;
    for (std::size_t i = 1; i < total; ++i) {
        EXPECT_EQ(archive.AddRecord(station.Record(i)).kind, Kind::Held);
    }
    EXPECT_TRUE(notes.Has("more than 4096 records wait"));
    EXPECT_EQ(archive.AddRecord(station.Record(0)).kind, Kind::Appended);
    ASSERT_TRUE(archive.Sync());
    // Record 0 releases the 4096 held ones, so 4097 is asked for next. The loop below plays the
    // station's replay from there.
    const std::uint64_t asked = archive.Want(kStation).logs.at(station.LogId());
    EXPECT_EQ(asked, CFleetArchive::kMaxHeldRecords + 1);
    for (std::size_t i = asked; i < total; ++i) {
        EXPECT_EQ(archive.AddRecord(station.Record(i)).kind, Kind::Appended);
    }
    ASSERT_TRUE(archive.Close());
    EXPECT_TRUE(
        ReadAll(dir.File("archive/Scen Å/" + station.LogId() + ".leq")).substr(kHeaderBytes) ==
        station.Records());
}

}  // namespace
}  // namespace quorvant
