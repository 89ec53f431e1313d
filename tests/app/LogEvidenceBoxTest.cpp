// The seal verdict and the coverage of a log as the Log Information page shows them.
#include <QLabel>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "LeqFixtureBuilder.h"
#include "LeqTestSupport.h"
#include "SealedLiveLog.h"
#include "app/services/CStationSealKey.h"
#include "app/shell/CLogEvidenceBox.h"
#include "leq/CLeqData.h"
#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "leq/LogRecord.h"
#include "settings/CSecretStore.h"

namespace quorvant {
namespace {

// Loads the log and shows it, as the main view does when a log is opened.
void Show(CLogEvidenceBox& box, const std::string& path)
{
    CLeqData log;
    bool noData = false;
    EXPECT_TRUE(log.Load(path, noData)) << path;
    // The log is destroyed when this function returns, so the texts a test reads afterwards must
    // be held by the box itself.
    box.ShowLog(path, log);
}

// Flips one bit in the level field of a record counted from zero and leaves the file's length
// unchanged. It relies on the layout: header, info record, then records of equal size, so record 7
// starts after seven whole records.
void FlipRecordByte(const std::string& path, std::size_t record)
{
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    const std::streamoff at = sizeof(LogHeader) + sizeof(LogInfoRecord) +
                              record * sizeof(LogRecord) + offsetof(LogRecord, level);
    file.seekg(at);
    const char byte = static_cast<char>(file.get() ^ 0x08);
    // Reading moved the file position past the byte, and a file stream needs a seek between a read
    // and a write.
    file.seekp(at);
    file.put(byte);
}

TEST(LogEvidenceBox, ShowsTheVerdictOfTheOpenedLogAndFollowsItsFile)
{
    test::TempDir dir;
    const std::string path = dir.File("sealed.leq");
    const test::SealedLiveLog recorded(path);
    const std::string fingerprint = seal::KeyFingerprint(recorded.key.publicKey);
    CLogEvidenceBox box;
    Show(box, path);
    EXPECT_EQ(box.SealText().toStdString(),
              "Sealed: intact, key " + fingerprint +
                  "\nrewritten by a correction change at 2023-11-15 12:23 (UTC) by quorvant-test "
                  "1.0: Leq correction 0.0 to 1.5 dB, level correction 0.0 to -0.5 dB");

    // The same log edited while it is shown: seen when the page is refreshed.
    FlipRecordByte(path, 7);
    // Show also expects the load to succeed: an altered record changes the verdict but does not
    // stop the log from opening.
    Show(box, path);
    EXPECT_TRUE(box.SealText().startsWith(QStringLiteral("Altered at record 7\nrewritten by")))
        << box.SealText().toStdString();

    const std::string plain = dir.File("plain.leq");
    // The copy has the same bytes, the altered one included, yet it counts as not sealed: the
    // verdict does not come from the log's bytes alone.
    std::filesystem::copy_file(path, plain);
    Show(box, plain);
    EXPECT_EQ(box.SealText(), QStringLiteral("Not sealed"));

    box.ShowRecording(true);
    EXPECT_EQ(box.SealText(), QStringLiteral("Seal: being sealed while recording"));
}

TEST(LogEvidenceBox, ShowsCoverageWithEachGap)
{
    test::LeqFixtureBuilder builder(kLogVersion43);
    builder.StartTime(1700000000).InfoF64(1168, 1.0);
    // Seconds 101 to 160 get no record, so 100 + 140 = 240 of 300 seconds are measured (80 %) and
    // the missing 60 form the gap. Seconds 291 to 300 carry the overload flag, hence 10s.
    for (std::uint32_t t = 1; t <= 300; ++t) {
        if (t <= 100 || t > 160) {
            test::FixtureRecord record;
            record.time = t;
            record.overload = t > 290 ? 1 : 0;
            builder.Add(record);
        }
    }
    test::TempDir dir;
    const std::string path = builder.WriteTo(dir.File("gap.leq"));
    CLogEvidenceBox box;
    Show(box, path);
    EXPECT_EQ(box.CoverageText(),
              QStringLiteral("Coverage: measured 04m00s of 05m00s (80.00 %), overload 10s, 1 gap"));
    const QString gaps = box.GapsText();
    EXPECT_TRUE(gaps.startsWith(QStringLiteral("Gap "))) << gaps.toStdString();
    EXPECT_TRUE(gaps.endsWith(QStringLiteral(" (01m00s)"))) << gaps.toStdString();
    EXPECT_EQ(box.SealText(), QStringLiteral("Not sealed"));
}

// The test programs reach no keyring: the station has no key, and says so.
TEST(LogEvidenceBox, WithoutAKeyringThePageSaysTheLogsAreNotSealed)
{
    // Declared before the key built on it, so it is destroyed after it.
    CSecretStore secrets;
    CStationSealKey key(secrets);
    EXPECT_FALSE(key.Key());
    EXPECT_EQ(key.FingerprintLine(),
              QStringLiteral("Station key: none (no keyring answered), logs are not sealed"));
}

}  // namespace
}  // namespace quorvant
