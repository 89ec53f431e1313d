// Runs against a real keyring; started by with-keyring.sh, which provides a private one.
#include <gtest/gtest.h>

#include "SettingsTestSupport.h"
#include "core/FixedText.h"
#include "settings/CSecretStore.h"
#include "settings/CSettingsStore.h"
#include "settings/LegacyPassword.h"

using namespace quorvant;
using namespace quorvant::test;

namespace {

// Each test gets a new fixture object, but the settings file and the keyring outlast it, so SetUp
// has to clear what an earlier test may have left there.
class KeyringTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Checked before anything is erased. A failure here returns from SetUp and gtest then
        // skips the test body, so settings and keyring entries outside the private keyring stay
        // untouched.
        ASSERT_TRUE(qEnvironmentVariableIsSet("QUORVANT_PRIVATE_KEYRING"))
            << "run through with-keyring.sh";
        ClearProductSettings();
        secrets.Remove(QStringLiteral("SmtpPassword"));
        secrets.Remove(QStringLiteral("StopPassword"));
    }

    // Reads the keyring directly, not through a CSettingsStore. EXPECT is used because gtest's
    // ASSERT macros need a function returning void; after a failed read the test goes on with
    // whatever the string holds.
    QString StoredSecret(const char* name)
    {
        QString secret;
        EXPECT_TRUE(secrets.Read(QString::fromLatin1(name), secret)) << name;
        return secret;
    }

    CSecretStore secrets{QStringLiteral("QuorvantKeyringTest")};
    // Shared by the stores a test creates, so one check at the end that errors is empty covers the
    // loads and saves of them all.
    RecordingSink sink;
};

}  // namespace

TEST_F(KeyringTest, ASecretIsWrittenReadAndRemoved)
{
    QString secret;
    EXPECT_FALSE(secrets.Read(QStringLiteral("Entry"), secret));
    EXPECT_TRUE(secrets.KeyringAnswered()) << "an absent entry is no failure of the keyring";
    ASSERT_TRUE(secrets.Write(QStringLiteral("Entry"), QStringLiteral("p\u00e4ss w\u00f6rd")));
    ASSERT_TRUE(secrets.Read(QStringLiteral("Entry"), secret));
    EXPECT_EQ(secret, QStringLiteral("p\u00e4ss w\u00f6rd"));
    EXPECT_TRUE(secrets.Remove(QStringLiteral("Entry")));
    EXPECT_FALSE(secrets.Read(QStringLiteral("Entry"), secret));
    EXPECT_TRUE(secrets.Remove(QStringLiteral("Entry"))) << "nothing left to remove";
}

TEST_F(KeyringTest, PasswordsGoToTheKeyringAndNeverIntoTheSettingsFile)
{
    {
        CSettingsStore store(secrets, &sink);
        store.Email().authenticationRequired = 1;
        SetFixedText(store.Email().password, "Smtp-\u00e5\u00e4\u00f6-Secret");  // as typed
        SetFixedText(store.Settings().stopPassword, "Stop-Secret");
        ASSERT_TRUE(store.SaveSettings());
    }
    EXPECT_EQ(StoredSecret("SmtpPassword"), QStringLiteral("Smtp-\u00e5\u00e4\u00f6-Secret"));
    EXPECT_EQ(StoredSecret("StopPassword"), QStringLiteral("Stop-Secret"));
    // Both passwords contain "Secret", so one search covers the two of them.
    EXPECT_FALSE(SettingsFileBytes().contains("Secret"));

    // A second store has nothing in memory from the first, so the passwords it shows must have
    // come from storage. LoadDefaults, despite its name, brings in the stored values.
    CSettingsStore store(secrets, &sink);
    store.LoadDefaults();
    EXPECT_EQ(GetFixedText(store.Email().password), "Smtp-\u00e5\u00e4\u00f6-Secret");
    EXPECT_EQ(GetFixedText(store.Settings().stopPassword), "Stop-Secret");
    EXPECT_TRUE(sink.errors.empty());

    // A cleared password leaves nothing behind in the keyring.
    SetFixedText(store.Settings().stopPassword, "");
    ASSERT_TRUE(store.SaveSettings());
    QString secret;
    // Read has to fail here: an entry that still existed with an empty text would not be enough.
    EXPECT_FALSE(secrets.Read(QStringLiteral("StopPassword"), secret));
}

TEST_F(KeyringTest, AScrambledPasswordOfAnOlderRecordMovesToTheKeyring)
{
    EmailRecord email = MakeDefaultEmailRecord();
    SetFixedText(email.password, "Old-Secret");
    // Scrambles the whole field in place, including the bytes after the text, and must run before
    // BytesOf copies the record below.
    ApplyLegacyPasswordKey(email.password, sizeof email.password);
    StoredValues values;
    values.settings = BytesOf(MakeDefaultSettingsRecord());
    values.email = BytesOf(email);
    Store(values);
    // SettingsFileBytes is empty when the file cannot be opened, so this stops the test if there
    // is no older record to load.
    ASSERT_TRUE(SettingsFileBytes().size() > 0);

    {
        CSettingsStore store(secrets, &sink);
        store.LoadDefaults();
        // SetUp removed the keyring entry, so at this point the password can only come from the
        // scrambled record.
        EXPECT_EQ(GetFixedText(store.Email().password), "Old-Secret");
        ASSERT_TRUE(store.SaveSettings());
    }
    EXPECT_EQ(StoredSecret("SmtpPassword"), QStringLiteral("Old-Secret"));
    // Takes bytes 261 to 388 of the value. If the value is missing or too short, mid returns fewer
    // than 128 bytes and the comparison fails too.
    EXPECT_EQ(StoredBinary("Email Notification").mid(261, 128), QByteArray(128, '\0'));

    // The save blanked those bytes in the record, so this load depends on the keyring entry alone.
    CSettingsStore store(secrets, &sink);
    store.LoadDefaults();
    EXPECT_EQ(GetFixedText(store.Email().password), "Old-Secret");
    EXPECT_TRUE(sink.errors.empty());
}

// The SMTP password is kept as typed too: letters outside Windows-1252 reach the server as
// they were typed rather than as "?", and an earlier entry with "\u00e4" reads the same.
TEST_F(KeyringTest, NonAsciiSmtpPasswordsComeBackAsTyped)
{
    const struct {
        const char* what;
        QString password;
    } cases[] = {
        {"Swedish", QStringLiteral("l\u00f6senord-\u00e5\u00e4")},
        {"German", QStringLiteral("Stra\u00dfe")},
        {"CJK", QStringLiteral("\u9759\u5bc6\u7801")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the entry left by the previous case. A failed ASSERT ends the whole test, so
        // the remaining cases are not run.
        ASSERT_TRUE(secrets.Write(QStringLiteral("SmtpPassword"), c.password));
        {
            CSettingsStore store(secrets, &sink);
            store.LoadDefaults();
            // toStdString gives UTF-8, so this compares the field with the UTF-8 bytes of the
            // password.
            EXPECT_EQ(GetFixedText(store.Email().password), c.password.toStdString());
            ASSERT_TRUE(store.SaveSettings());
        }
        // Loading and saving without an edit must leave the entry as it was.
        EXPECT_EQ(StoredSecret("SmtpPassword"), c.password);
        EXPECT_EQ(StoredBinary("Email Notification").mid(261, 128), QByteArray(128, '\0'));
    }
}

// The stop password is kept as typed, whatever its letters, and an entry written by earlier
// versions (its UTF-8 bytes taken for Windows-1252) still opens the log.
TEST_F(KeyringTest, NonAsciiStopPasswordsComeBackAsTyped)
{
    const struct {
        const char* what;
        QString keyringEntry;
        std::string password;  // UTF-8, as the dialogs compare it
    } cases[] = {
        {"Swedish", QStringLiteral("s\u00e4ker-\u00e5\u00f6"), "s\u00e4ker-\u00e5\u00f6"},
        {"German", QStringLiteral("Stra\u00dfe"), "Stra\u00dfe"},
        {"CJK", QStringLiteral("\u9759\u5bc6\u7801"), "\u9759\u5bc6\u7801"},
        {"earlier version", QStringLiteral("s\u00c3\u00a4ker"), "s\u00e4ker"},
        {"ASCII", QStringLiteral("Stop-Secret"), "Stop-Secret"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(secrets.Write(QStringLiteral("StopPassword"), c.keyringEntry));
        {
            CSettingsStore store(secrets, &sink);
            store.LoadDefaults();
            EXPECT_EQ(GetFixedText(store.Settings().stopPassword), c.password);
            ASSERT_TRUE(store.SaveSettings());
        }
        EXPECT_EQ(StoredSecret("StopPassword"), QString::fromStdString(c.password));
        // Loads once more from the rewritten entry, to show that a corrected password is not
        // converted a second time.
        CSettingsStore store(secrets, &sink);
        store.LoadDefaults();
        EXPECT_EQ(GetFixedText(store.Settings().stopPassword), c.password);
    }
}
