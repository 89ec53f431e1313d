#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "LeqFixtureBuilder.h"
#include "LeqTestSupport.h"
#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "leq/LogRecord.h"
#include "seal/CLogSealer.h"
#include "seal/SealKey.h"
#include "seal/SealVerifier.h"

namespace quorvant {
namespace {

using seal::SealCheck;
using seal::SealVerdict;
using test::FixtureRecord;
using test::LeqFixtureBuilder;

constexpr std::size_t kPrefix = sizeof(LogHeader) + sizeof(LogInfoRecord);
constexpr std::size_t kRecord = sizeof(LogRecord);
constexpr std::uint32_t kDay = 86400;

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

void WriteWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

void AppendWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
}

// A day of one-second records, each different, as the recorder leaves it on disk.
std::string DayLogBytes(std::uint32_t storedCount)
{
    LeqFixtureBuilder builder(kLogVersion43);
    builder.StartTime(1700000000).InfoF64(1168, 1.0).InfoText(136, "Night shift");
    builder.StoredRecordCount(storedCount);
    for (std::uint32_t t = 1; t <= kDay; ++t) {
        FixtureRecord r;
        r.time = t;
        r.level = 40.0f + static_cast<float>(t % 97) / 4.0f;
        r.overload = t % 1000 == 0 ? 1 : 0;
        builder.Add(r);
    }
    const std::vector<std::uint8_t> bytes = builder.Bytes();
    return {bytes.begin(), bytes.end()};
}

// Records the day-long log the way the monitor does: the header, then a minute of records at a
// time with a link after each, then the header rewritten at the stop and the seal finished.
// Without `finish` the recording ends as if killed after the last link, with `extra` records
// written after it.
struct SealedDay {
    std::string dir;
    std::string log;
    seal::SealKeyPair key;
};

SealedDay SealDay(const std::string& dir, const std::string& keyName, bool finish = true,
                  std::uint32_t extra = 0)
{
    SealedDay day{dir, dir + "/night.leq", {}};
    std::string error;
    EXPECT_TRUE(seal::LoadOrCreateSealKey(dir + "/" + keyName, day.key, error)) << error;
    const std::string bytes = DayLogBytes(0);
    WriteWhole(day.log, bytes.substr(0, kPrefix));
    seal::CLogSealer sealer(day.key, std::chrono::seconds(0));
    EXPECT_TRUE(sealer.Begin(day.log, error)) << error;
    const std::uint32_t linked = finish ? kDay : kDay - 600;
    for (std::uint32_t done = 0; done < linked; done += 60) {
        AppendWhole(day.log, bytes.substr(kPrefix + done * kRecord, 60 * kRecord));
        EXPECT_TRUE(sealer.Follow(error)) << error;
    }
    if (finish) {
        WriteWhole(day.log, DayLogBytes(kDay));
        EXPECT_TRUE(sealer.Finish(error)) << error;
    } else {
        AppendWhole(day.log, bytes.substr(kPrefix + linked * kRecord, extra * kRecord));
    }
    return day;
}

SealCheck Verify(const std::string& log, const std::optional<seal::PublicKey>& key = {})
{
    SealCheck check;
    std::string error;
    EXPECT_TRUE(seal::VerifySeal(log, key, check, error)) << error;
    return check;
}

class SealTamperTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = new test::TempDir;
        s_day = new SealedDay(SealDay(s_dir->File(""), "station.key"));
    }
    static void TearDownTestSuite()
    {
        delete s_day;
        delete s_dir;
    }

    // A copy of the sealed day in a folder of its own, for one case to damage.
    std::string Copy(const std::string& name = "night.leq")
    {
        const std::string log = m_dir.File(name);
        std::filesystem::copy_file(s_day->log, log);
        std::filesystem::copy_file(seal::SealPathOf(s_day->log), seal::SealPathOf(log));
        return log;
    }

    static test::TempDir* s_dir;
    static SealedDay* s_day;
    test::TempDir m_dir;
};

test::TempDir* SealTamperTest::s_dir = nullptr;
SealedDay* SealTamperTest::s_day = nullptr;

TEST_F(SealTamperTest, AnUntouchedLogIsIntactWithTheKeysFingerprint)
{
    const SealCheck check = Verify(Copy(), s_day->key.publicKey);
    EXPECT_EQ(check.verdict, SealVerdict::Intact) << check.reason;
    EXPECT_EQ(check.unsealedRecords, 0u);
    EXPECT_EQ(check.sealedRecords, kDay);
    EXPECT_FALSE(check.firstBadRecord);
    EXPECT_EQ(check.fingerprint, seal::KeyFingerprint(s_day->key.publicKey));
    EXPECT_EQ(check.fingerprint.size(), 39u);
}

// Every kind of change to the log's bytes, and where the verifier must place it.
TEST_F(SealTamperTest, EveryChangeIsFoundAndLocated)
{
    const auto flip = [](std::size_t at) {
        return [at](std::string& log) { log[at] = static_cast<char>(log[at] ^ 0x04); };
    };
    const auto record = [](std::size_t index, std::size_t field) {
        return kPrefix + index * kRecord + field;
    };
    struct Case {
        const char* name;
        std::function<void(std::string&)> change;
        std::optional<std::uint64_t> firstBad;
        const char* headerField;  // nullptr: the header holds
    };
    const Case cases[] = {
        {"record time", flip(record(5000, offsetof(LogRecord, time))), 5000, nullptr},
        {"record level", flip(record(0, offsetof(LogRecord, level))), 0, nullptr},
        {"record Leq", flip(record(43210, offsetof(LogRecord, sessionLeq))), 43210, nullptr},
        {"record overload", flip(record(999, offsetof(LogRecord, overload))), 999, nullptr},
        {"record peak", flip(record(1234, offsetof(LogRecord, peak))), 1234, nullptr},
        {"record flags", flip(record(77, offsetof(LogRecord, flags))), 77, nullptr},
        {"record weather", flip(record(kDay - 1, offsetof(LogRecord, windDirection))), kDay - 1,
         nullptr},
        {"header", flip(offsetof(LogHeader, leqCorrection) + 3), std::nullopt,
         "header leqCorrection"},
        {"information", flip(sizeof(LogHeader) + offsetof(LogInfoRecord, event) + 1), std::nullopt,
         "information event"},
        {"deleted record", [&](std::string& log) { log.erase(record(3000, 0), kRecord); }, 3000,
         nullptr},
        {"inserted record",
         [&](std::string& log) {
             log.insert(record(3000, 0), log.substr(record(2999, 0), kRecord));
         },
         3000, nullptr},
        {"swapped records",
         [&](std::string& log) {
             const std::string a = log.substr(record(700, 0), kRecord);
             log.replace(record(700, 0), kRecord, log.substr(record(701, 0), kRecord));
             log.replace(record(701, 0), kRecord, a);
         },
         700, nullptr},
        {"truncated log", [&](std::string& log) { log.resize(record(80000, 17)); }, 80000, nullptr},
        {"record added at the end",
         [&](std::string& log) { log += log.substr(record(kDay - 1, 0), kRecord); }, kDay, nullptr},
    };
    for (const Case& c : cases) {
        const std::string path = Copy(std::string("night.leq"));
        std::string bytes = ReadWhole(path);
        c.change(bytes);
        WriteWhole(path, bytes);
        const SealCheck check = Verify(path, s_day->key.publicKey);
        EXPECT_EQ(check.verdict, SealVerdict::Altered) << c.name;
        EXPECT_EQ(check.firstBadRecord, c.firstBad) << c.name << ": " << check.reason;
        EXPECT_EQ(check.headerAltered, c.headerField != nullptr) << c.name;
        EXPECT_EQ(check.headerField, c.headerField ? c.headerField : "") << c.name;
        std::filesystem::remove(path);
        std::filesystem::remove(seal::SealPathOf(path));
    }
}

TEST_F(SealTamperTest, ASealThatStopsEarlyOrComesFromElsewhereIsAltered)
{
    // Cut inside the last entries: the closed log then has records the seal does not hold.
    std::string log = Copy();
    const std::string seal = ReadWhole(seal::SealPathOf(log));
    WriteWhole(seal::SealPathOf(log), seal.substr(0, seal.size() - 2300));
    SealCheck check = Verify(log, s_day->key.publicKey);
    EXPECT_EQ(check.verdict, SealVerdict::Altered) << check.reason;
    ASSERT_TRUE(check.firstBadRecord);
    EXPECT_LT(*check.firstBadRecord, kDay);
    EXPECT_EQ(*check.firstBadRecord, check.sealedRecords);

    // The same log sealed by another station's key.
    test::TempDir otherDir;
    const SealedDay other = SealDay(otherDir.File(""), "other.key");
    check = Verify(other.log, s_day->key.publicKey);
    EXPECT_EQ(check.verdict, SealVerdict::Altered);
    EXPECT_EQ(check.fingerprint, seal::KeyFingerprint(other.key.publicKey));
    EXPECT_NE(check.fingerprint, seal::KeyFingerprint(s_day->key.publicKey));

    // A sealed log given out under another name.
    check = Verify(Copy("quiet-night.leq"), s_day->key.publicKey);
    EXPECT_EQ(check.verdict, SealVerdict::Altered);
    EXPECT_NE(check.reason.find("sealed as night.leq"), std::string::npos) << check.reason;

    // The end mark's signature damaged: the seal does not hold, yet every record was checked,
    // so no record is named.
    log = m_dir.File("ended/night.leq");
    std::filesystem::create_directories(m_dir.File("ended"));
    std::filesystem::copy_file(s_day->log, log);
    std::string damaged = seal;
    damaged[damaged.size() - 10] ^= 0x01;
    WriteWhole(seal::SealPathOf(log), damaged);
    check = Verify(log, s_day->key.publicKey);
    EXPECT_EQ(check.verdict, SealVerdict::Altered);
    EXPECT_FALSE(check.firstBadRecord) << *check.firstBadRecord;
    EXPECT_FALSE(check.headerAltered);
    EXPECT_EQ(seal::VerdictLine(check), "Altered: the seal is damaged");

    // Garbage in place of the seal.
    log = m_dir.File("garbage.leq");
    std::filesystem::copy_file(s_day->log, log);
    WriteWhole(seal::SealPathOf(log), "not a seal at all");
    EXPECT_EQ(Verify(log).verdict, SealVerdict::Altered);
}

TEST(SealRecording, AKilledRecordingVerifiesUpToItsLastLink)
{
    test::TempDir dir;
    const SealedDay day = SealDay(dir.File(""), "station.key", false, 37);
    SealCheck check = Verify(day.log, day.key.publicKey);
    EXPECT_EQ(check.verdict, SealVerdict::Intact) << check.reason;
    EXPECT_EQ(check.sealedRecords, kDay - 600);
    EXPECT_EQ(check.unsealedRecords, 37u);

    // A record changed before the last link is still found.
    std::string bytes = ReadWhole(day.log);
    bytes[kPrefix + 10 * kRecord + 5] ^= 1;
    WriteWhole(day.log, bytes);
    check = Verify(day.log, day.key.publicKey);
    EXPECT_EQ(check.verdict, SealVerdict::Altered);
    EXPECT_EQ(check.firstBadRecord, std::optional<std::uint64_t>(10));
}

// Files of this process may not grow past `bytes` while it lives: a disk that fills up.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uintmax_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        rlimit limited = m_before;
        limited.rlim_cur = static_cast<rlim_t>(bytes);
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_signal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};

// A seal entry written in part (the disk full for a moment) must not stay in the seal for every
// later entry to follow: once there is room again, the seal holds the whole log.
TEST(SealRecording, AnEntryCutShortByAFullDiskIsWrittenAgainLater)
{
    test::TempDir dir;
    const std::string log = dir.File("full.leq");
    seal::SealKeyPair key;
    ASSERT_TRUE(seal::MakeSealKey(key));
    const std::string bytes = DayLogBytes(0);
    const auto records = [&](std::uint32_t from, std::uint32_t count) {
        return bytes.substr(kPrefix + from * kRecord, count * kRecord);
    };
    WriteWhole(log, bytes.substr(0, kPrefix) + records(0, 120));
    seal::CLogSealer sealer(key, std::chrono::seconds(0));
    std::string error;
    ASSERT_TRUE(sealer.Begin(log, error)) << error;
    ASSERT_TRUE(sealer.Follow(error)) << error;
    AppendWhole(log, records(120, 60));
    {
        const FileSizeLimit full(std::filesystem::file_size(seal::SealPathOf(log)) + 20);
        EXPECT_FALSE(sealer.Follow(error));
    }
    AppendWhole(log, records(180, 60));
    ASSERT_TRUE(sealer.Follow(error)) << error;
    ASSERT_TRUE(sealer.Finish(error)) << error;
    const SealCheck check = Verify(log, key.publicKey);
    EXPECT_EQ(check.verdict, SealVerdict::Intact) << check.reason;
    EXPECT_EQ(check.sealedRecords, 240u);
}

TEST(SealRecording, ALogWithoutSealIsUnsealed)
{
    test::TempDir dir;
    const std::string log = dir.File("plain.leq");
    WriteWhole(log, DayLogBytes(kDay).substr(0, kPrefix + 10 * kRecord));
    const SealCheck check = Verify(log);
    EXPECT_EQ(check.verdict, SealVerdict::Unsealed);
    EXPECT_TRUE(check.fingerprint.empty());
}

TEST(SealKeyFile, IsMadePrivateOnFirstUseAndRefusedWhenOthersMayReadIt)
{
    test::TempDir dir;
    const std::string path = dir.File("station.key");
    seal::SealKeyPair made, read;
    std::string error;
    ASSERT_TRUE(seal::LoadOrCreateSealKey(path, made, error)) << error;
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    seal::PublicKey published{};
    ASSERT_TRUE(seal::ReadPublicKeyFile(path + ".pub", published, error)) << error;
    EXPECT_EQ(published, made.publicKey);

    ASSERT_TRUE(seal::LoadOrCreateSealKey(path, read, error)) << error;
    EXPECT_EQ(read.publicKey, made.publicKey);

    ::chmod(path.c_str(), 0644);
    EXPECT_FALSE(seal::LoadOrCreateSealKey(path, read, error));
    EXPECT_NE(error.find("chmod 600"), std::string::npos) << error;

    WriteWhole(dir.File("bad.key"), "zz");
    ::chmod(dir.File("bad.key").c_str(), 0600);
    EXPECT_FALSE(seal::LoadOrCreateSealKey(dir.File("bad.key"), read, error));
}

// A key file made anew (the old one lost) must not leave the old key's public file beside it:
// logs checked against that file would all read as altered.
TEST(SealKeyFile, ItsPublicFileFollowsTheKeyInIt)
{
    test::TempDir dir;
    const std::string path = dir.File("station.key");
    seal::SealKeyPair first, second;
    std::string error;
    ASSERT_TRUE(seal::LoadOrCreateSealKey(path, first, error)) << error;
    std::filesystem::remove(path);
    ASSERT_TRUE(seal::LoadOrCreateSealKey(path, second, error)) << error;
    ASSERT_NE(second.publicKey, first.publicKey);
    seal::PublicKey published{};
    ASSERT_TRUE(seal::ReadPublicKeyFile(path + ".pub", published, error)) << error;
    EXPECT_EQ(published, second.publicKey);

    // A damaged public file is written again; one planted as a link is replaced, not followed.
    WriteWhole(path + ".pub", "damaged");
    ASSERT_TRUE(seal::LoadOrCreateSealKey(path, second, error)) << error;
    ASSERT_TRUE(seal::ReadPublicKeyFile(path + ".pub", published, error)) << error;
    EXPECT_EQ(published, second.publicKey);
    const std::string elsewhere = dir.File("elsewhere");
    WriteWhole(elsewhere, "keep");
    std::filesystem::remove(path + ".pub");
    std::filesystem::create_symlink(elsewhere, path + ".pub");
    ASSERT_TRUE(seal::LoadOrCreateSealKey(path, second, error)) << error;
    EXPECT_FALSE(std::filesystem::is_symlink(path + ".pub"));
    EXPECT_EQ(ReadWhole(elsewhere), "keep");
    ASSERT_TRUE(seal::ReadPublicKeyFile(path + ".pub", published, error)) << error;
    EXPECT_EQ(published, second.publicKey);
}

}  // namespace
}  // namespace quorvant
