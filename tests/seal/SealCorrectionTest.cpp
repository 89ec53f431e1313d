// A correction change rewrites every record of a running log by design: its seal tells that
// rewrite from an edit by anyone else.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "LeqTestSupport.h"
#include "SealedLiveLog.h"
#include "leq/CLeqData.h"
#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "leq/LogRecord.h"
#include "seal/CLogSealer.h"
#include "seal/SealVerifier.h"

namespace quorvant {
namespace {

using seal::SealCheck;
using seal::SealVerdict;

// Offset of the first record in the log file: the header and the info record come before it.
constexpr std::size_t kPrefix = sizeof(LogHeader) + sizeof(LogInfoRecord);

std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The temporary stream is closed at the end of the statement, so the bytes are in the file before
// the next Verify opens it.
void WriteWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A true return means the check could be carried out, not that the log is intact; the Altered
// cases pass here too. Callers have to look at the verdict.
SealCheck Verify(const std::string& log)
{
    SealCheck check;
    std::string error;
    EXPECT_TRUE(seal::VerifySeal(log, std::nullopt, check, error)) << error;
    return check;
}

// Establishes first that the untouched log is intact with its one sealed change, then alters a
// copy of those bytes in one place at a time. The verdicts that follow can therefore be put down
// to that single edit.
TEST(SealCorrectionChange, IsToldApartFromAnEditOfTheRewrittenRecords)
{
    test::TempDir dir;
    const std::string path = dir.File("corrected.leq");
    const test::SealedLiveLog recorded(path);
    ASSERT_TRUE(recorded.errors.empty()) << recorded.errors;
    CLeqData loaded;
    bool noData = false;
    ASSERT_TRUE(loaded.Load(path, noData));
    ASSERT_EQ(loaded.RecordCount(), 10u);
    ASSERT_EQ(loaded.Header().leqCorrection, 1.5);

    SealCheck check = Verify(path);
    EXPECT_EQ(check.verdict, SealVerdict::Intact) << check.reason;
    EXPECT_EQ(check.sealedRecords, 10u);
    EXPECT_EQ(check.fingerprint, seal::KeyFingerprint(recorded.key.publicKey));
    ASSERT_EQ(check.corrections.size(), 1u);
    const seal::CorrectionBody& change = check.corrections[0];
    EXPECT_EQ(change.utc, test::SealedLiveLog::kChangeTime);
    EXPECT_EQ(seal::CorrectionNote(change),
              "rewritten by a correction change at 2023-11-15 12:23 (UTC) by quorvant-test 1.0: "
              "Leq correction 0.0 to 1.5 dB, level correction 0.0 to -0.5 dB");

    // An edit after the change, of a record the change rewrote and of one recorded after it.
    const std::string sealed = ReadWhole(path);
    // Each round starts again from the sealed bytes. If the edit of record 2 stayed in place, it
    // would still be the first bad record when 7 is tested.
    for (const std::uint64_t record : {2u, 7u}) {
        std::string bytes = sealed;
        // Flips a single bit in the first byte of the level, leaving the size of the file and its
        // other bytes as they were.
        bytes[kPrefix + record * sizeof(LogRecord) + offsetof(LogRecord, level)] ^= 0x04;
        WriteWhole(path, bytes);
        check = Verify(path);
        EXPECT_EQ(check.verdict, SealVerdict::Altered) << record;
        EXPECT_EQ(check.firstBadRecord, std::optional<std::uint64_t>(record));
        EXPECT_FALSE(check.headerAltered);
    }
    // The corrections themselves changed by hand.
    std::string bytes = sealed;
    const double other = 3.0;
    // Replaces the 1.5 in the header with 3.0 and leaves the records as sealed, so the check has
    // to name the header field and not a record.
    std::memcpy(bytes.data() + offsetof(LogHeader, leqCorrection), &other, sizeof other);
    WriteWhole(path, bytes);
    check = Verify(path);
    EXPECT_EQ(check.verdict, SealVerdict::Altered);
    EXPECT_EQ(check.headerField, "header leqCorrection");
}

// Without the sealed change the rewrite is an edit like any other; a sealed change that was
// itself edited does not hold either.
TEST(SealCorrectionChange, AnUnsealedRewriteOrAnEditedChangeIsAltered)
{
    test::TempDir dir;
    const std::string untold = dir.File("untold.leq");
    // The object lasts for this statement only; the files it recorded stay in the folder for
    // Verify. The false leaves the correction change out of the seal, as the empty corrections
    // below confirm.
    test::SealedLiveLog{untold, false};
    SealCheck check = Verify(untold);
    EXPECT_EQ(check.verdict, SealVerdict::Altered);
    // The change rewrote the log from its first record on, so the mismatch starts at 0.
    EXPECT_EQ(check.firstBadRecord, std::optional<std::uint64_t>(0));
    EXPECT_TRUE(check.corrections.empty());

    const std::string told = dir.File("told.leq");
    test::SealedLiveLog{told};
    std::string seal = ReadWhole(seal::SealPathOf(told));
    std::vector<seal::SealEntry> entries;
    bool truncated = false;
    ASSERT_TRUE(seal::DecodeEntries(seal, entries, truncated));
    // Finds the byte position of the correction entry: the entries follow the tag, and encoding
    // each earlier one again gives the length to skip.
    std::size_t at = sizeof seal::kSealTag;
    for (const seal::SealEntry& entry : entries) {
        if (entry.type == seal::EntryType::Correction) {
            break;
        }
        at += seal::EncodeEntry(entry).size();
    }
    // Without a correction entry the loop would run through to the end of the seal, and the edit
    // below would fall outside it.
    ASSERT_LT(at, seal.size());
    // The offset counts from the start of the entry, so it has to follow any change in how entries
    // or correction bodies are encoded.
    seal[at + 5 + 16] ^= 0x40;  // the new Leq correction
    WriteWhole(seal::SealPathOf(told), seal);
    check = Verify(told);
    EXPECT_EQ(check.verdict, SealVerdict::Altered);
    // Once the change no longer holds, the rewritten records are judged as in the unsealed case,
    // again from record 0.
    EXPECT_EQ(check.firstBadRecord, std::optional<std::uint64_t>(0));
}

}  // namespace
}  // namespace quorvant
