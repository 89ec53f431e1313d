// The desktop's log seal key in a real keyring (run by with-keyring.sh), and the logs it seals.
#include <QCoreApplication>

#include <gtest/gtest.h>

#include "LeqTestSupport.h"
#include "LiveLogTestSupport.h"
#include "app/services/CStationSealKey.h"
#include "seal/CSealingLiveLog.h"
#include "seal/SealVerifier.h"
#include "settings/CSecretStore.h"

namespace quorvant {
namespace {

// Must be the entry name that CStationSealKey uses, since the tests clear and damage the key
// through it.
const QString kEntry = QStringLiteral("LogSealKey");

class StationSealKey : public testing::Test {
protected:
    void SetUp() override
    {
        // Keeps the test off the user's own keyring, where the removal below would delete a real
        // key. A failed assertion here leaves SetUp at once, and GoogleTest then skips the test
        // body.
        ASSERT_TRUE(qEnvironmentVariableIsSet("QUORVANT_PRIVATE_KEYRING"))
            << "run through with-keyring.sh";
        // Each test starts without a stored key, whatever an earlier one left behind.
        secrets.Remove(kEntry);
    }

    CSecretStore secrets;
};

TEST_F(StationSealKey, IsMadeOnFirstUseKeptAndSealsTheLogsRecorded)
{
    CStationSealKey first(secrets);
    ASSERT_TRUE(first.Key()) << first.Problem().toStdString();
    const std::string fingerprint = seal::KeyFingerprint(first.Key()->publicKey);
    EXPECT_EQ(first.FingerprintLine().toStdString(), "Station key: " + fingerprint);
    // A second object on the same store must find the stored key and not make another, so both
    // public keys are equal.
    CStationSealKey later(secrets);
    ASSERT_TRUE(later.Key());
    EXPECT_EQ(later.Key()->publicKey, first.Key()->publicKey);

    // Recorded as the window records: through the sealing live log the engine is given.
    test::TempDir dir;
    test::FakeLiveEnvironment environment;
    CLiveLog log(environment);
    seal::CSealingLiveLog sealing(log);
    std::string errors;
    // Errors are collected through a reference to the string above and checked once the log has
    // stopped.
    sealing.SealWith(*later.Key(), "quorvant 9.9",
                     [&errors](const std::string& error) { errors += error; });
    LiveLogStart start;
    start.path = dir.File("window.leq");
    ASSERT_TRUE(sealing.StartLiveLog(start));
    for (std::uint32_t t = 1; t <= 8; ++t) {
        // Requested between records 3 and 4, so the seal must list one correction besides the
        // eight records.
        if (t == 4) {
            sealing.RequestCorrectionChange(2.0, 0.0);
        }
        sealing.AppendLiveRecord(test::IntervalAt(t));
    }
    sealing.StopLiveLog(0.0);
    EXPECT_TRUE(errors.empty()) << errors;
    seal::SealCheck check;
    std::string error;
    ASSERT_TRUE(seal::VerifySeal(start.path, later.Key()->publicKey, check, error)) << error;
    EXPECT_EQ(check.verdict, seal::SealVerdict::Intact) << check.reason;
    EXPECT_EQ(check.sealedRecords, 8u);
    ASSERT_EQ(check.corrections.size(), 1u);
    EXPECT_EQ(check.corrections[0].program, "quorvant 9.9");
}

TEST_F(StationSealKey, ADamagedEntryIsNeitherUsedNorReplaced)
{
    ASSERT_TRUE(secrets.Write(kEntry, QStringLiteral("not a key")));
    CStationSealKey key(secrets);
    // A damaged entry is not treated like a missing one, for which a new key would be made.
    EXPECT_FALSE(key.Key());
    EXPECT_EQ(
        key.FingerprintLine(),
        QStringLiteral(
            "Station key: none (the keyring's log seal key is damaged), logs are not sealed"));
    // Reads the entry again to show that asking for the key did not overwrite it.
    QString stored;
    ASSERT_TRUE(secrets.Read(kEntry, stored));
    EXPECT_EQ(stored, QStringLiteral("not a key"));
}

}  // namespace
}  // namespace quorvant
