#include "settings/CSettingsStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include "SettingsTestSupport.h"
#include "core/FixedText.h"
#include "settings/CSecretStore.h"
#include "settings/LegacyPassword.h"

using namespace quorvant;
using namespace quorvant::test;

namespace {

// A stored settings record that differs from the defaults in the fields the tests look at.
SettingsRecord StoredSettingsRecord()
{
    SettingsRecord record = MakeDefaultSettingsRecord();
    record.readingRateMs = 1000;
    record.nameAndStartupFlags = kFlagAppendEvent | kFlagClearedAtLoad;
    record.scheduledStart = 3600;
    return record;
}

EmailRecord StoredEmailRecord()
{
    EmailRecord record = MakeDefaultEmailRecord();
    record.smtpPort = 587;
    SetFixedText(record.subject, "Noise alert");
    return record;
}

StoredValues CompleteStoredValues()
{
    StoredValues values;
    values.settings = BytesOf(StoredSettingsRecord());
    values.email = BytesOf(StoredEmailRecord());
    return values;
}

class CSettingsStoreTest : public testing::Test {
protected:
    void SetUp() override { ClearProductSettings(); }

    // A store as the program makes it at start-up, loading what is stored.
    CSettingsStore& Reload()
    {
        loaded = std::make_unique<CSettingsStore>(secrets, &sink);
        lastCheck = loaded->LoadDefaults();
        return *loaded;
    }

    CSecretStore secrets{QStringLiteral("QuorvantTest")};
    RecordingSink sink;
    std::unique_ptr<CSettingsStore> loaded;
    StartupCheck lastCheck;
};

}  // namespace

TEST_F(CSettingsStoreTest, NothingStoredLeavesEveryDefaultAndSaysNothing)
{
    CSettingsStore& store = Reload();
    EXPECT_FALSE(store.LoadSettings());
    const SettingsRecord defaultSettings = MakeDefaultSettingsRecord();
    EXPECT_EQ(std::memcmp(&store.Settings(), &defaultSettings, sizeof defaultSettings), 0);
    const EmailRecord defaultEmail = MakeDefaultEmailRecord();
    EXPECT_EQ(std::memcmp(&store.Email(), &defaultEmail, sizeof defaultEmail), 0);
    EXPECT_EQ(store.Weighting(), 0);
    EXPECT_EQ(store.DeviceCommunity(), QStringLiteral("private"));
    EXPECT_EQ(store.DevicePort(), 161);
    EXPECT_FALSE(lastCheck.logFolderMissing);
    EXPECT_FALSE(lastCheck.deviceConfigured);
    EXPECT_TRUE(sink.errors.empty()) << "no keyring, but no password is needed either";
}

TEST_F(CSettingsStoreTest, SavedSettingsLoadBackWithTheStartUpCorrections)
{
    {
        CSettingsStore store(secrets, &sink);
        store.SetWeighting(6);
        store.SetPrintComment(QStringLiteral("Line one\nline two, with comma"));
        store.SetFahrenheit(true);
        store.SetTabSeparated(true);
        store.SetDeviceCommunity(QStringLiteral("kestrel-rw"));
        store.SetDevicePort(16161);
        store.Settings().deviceAddress[0] = 0xC0A80A14;
        store.Settings().scheduledStart = 3600;
        store.Settings().nameAndStartupFlags = kFlagAppendDate | kFlagClearedAtLoad;
        SetFixedText(store.Settings().deviceDescription[0], "Norvex m2 s1234");
        SetFixedText(store.Email().to, "a@example.org; b@example.org");
        ASSERT_TRUE(store.SaveSettings());
    }
    CSettingsStore& store = Reload();
    EXPECT_TRUE(store.LoadSettings());
    EXPECT_EQ(store.Weighting(), 6);
    EXPECT_EQ(store.PrintComment(), QStringLiteral("Line one\nline two, with comma"));
    EXPECT_TRUE(store.Fahrenheit());
    EXPECT_TRUE(store.TabSeparated());
    EXPECT_EQ(store.DeviceCommunity(), QStringLiteral("kestrel-rw"));
    EXPECT_EQ(store.DevicePort(), 16161);
    EXPECT_EQ(GetFixedText(store.Settings().deviceDescription[0]), "Norvex m2 s1234");
    EXPECT_EQ(GetFixedText(store.Email().to), "a@example.org; b@example.org");
    EXPECT_TRUE(lastCheck.deviceConfigured);
    EXPECT_EQ(store.Settings().scheduledStart, 43200u) << "a chosen start lasts one run";
    EXPECT_EQ(store.Settings().nameAndStartupFlags, kFlagAppendDate) << "bit 3 cleared";
}

TEST_F(CSettingsStoreTest, RecordsAreStoredByteForByteInTheirLayout)
{
    CSettingsStore store(secrets, &sink);
    store.Settings().deviceAddress[0] = 0xC0A80001;
    SetFixedText(store.Settings().logBaseName, "C:\\Logs\\site");
    SetFixedText(store.Email().subject, "Status");
    store.SaveSettings();

    const QByteArray settings = StoredBinary("Settings");
    ASSERT_EQ(settings.size(), 5392);
    EXPECT_EQ(ReadAt<std::uint32_t>(settings, 0x0000), 0xf0000001u);
    EXPECT_EQ(ReadAt<double>(settings, 0x1068 + 15 * 8), 1.0) << "sensitivity, last slot";
    EXPECT_EQ(settings.mid(0x1168, 4), QByteArray("\x01\x00\xA8\xC0", 4)) << "little-endian";
    EXPECT_EQ(ReadAt<std::uint32_t>(settings, 0x11e8), 250u);
    EXPECT_EQ(settings[0x11ec], 1) << "Fast";
    EXPECT_EQ(ReadAt<double>(settings, 0x1200), 115.0);
    EXPECT_EQ(settings.mid(0x1208, 13), QByteArray("C:\\Logs\\site\0", 13));
    EXPECT_EQ(ReadAt<double>(settings, 0x1450), 10.0);
    EXPECT_EQ(ReadAt<std::uint32_t>(settings, 0x1480), 900u);
    EXPECT_EQ(ReadAt<std::uint32_t>(settings, 0x1490), 8u);
    EXPECT_EQ(ReadAt<std::uint32_t>(settings, 0x1494), 86400u);
    EXPECT_EQ(ReadAt<double>(settings, 0x1498), 135.0);
    EXPECT_EQ(ReadAt<std::uint32_t>(settings, 0x14a0), 43200u);
    EXPECT_EQ(ReadAt<double>(settings, 0x14b8), 90.0);
    EXPECT_EQ(settings.mid(0x14c0, 4), QByteArray("\x01\x01\x01\x00", 4));
    EXPECT_EQ(settings.mid(0x14c4), QByteArray(76, '\0')) << "reserved tail";

    const QByteArray email = StoredBinary("Email Notification");
    ASSERT_EQ(email.size(), 2064);
    EXPECT_EQ(ReadAt<std::uint32_t>(email, 128), 25u);
    EXPECT_EQ(email[390], 1) << "only when the log file is finished";
    EXPECT_EQ(ReadAt<std::uint32_t>(email, 392), 28800u);
    EXPECT_EQ(email.mid(780, 7), QByteArray("Status\0", 7));
    EXPECT_EQ(email[1932], 1) << "attach the log file";
}

TEST_F(CSettingsStoreTest, TheFirstMissingOrMalformedValueEndsTheLoadingChain)
{
    // How many of the six chained values are read when one of them is damaged.
    const struct {
        const char* damage;
        std::function<void(StoredValues&)> apply;
        int valuesRead;
    } cases[] = {
        {"nothing", [](StoredValues&) {}, 6},
        {"weighting not a number", [](StoredValues& v) { v.weighting = QStringLiteral("A"); }, 0},
        {"weighting out of range", [](StoredValues& v) { v.weighting = QStringLiteral("9"); }, 0},
        {"settings 5391 bytes", [](StoredValues& v) { v.settings.chop(1); }, 1},
        {"settings 5393 bytes", [](StoredValues& v) { v.settings.append('\0'); }, 1},
        {"settings wrong tag", [](StoredValues& v) { v.settings[3] = 0x0f; }, 1},
        {"Fahrenheit stored as 1", [](StoredValues& v) { v.fahrenheit = QStringLiteral("1"); }, 3},
        {"Fahrenheit stored as TRUE",
         [](StoredValues& v) { v.fahrenheit = QStringLiteral("TRUE"); }, 6},
        {"tab flag empty", [](StoredValues& v) { v.tabSeparated.clear(); }, 4},
        {"e-mail 2063 bytes", [](StoredValues& v) { v.email.chop(1); }, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.damage);
        ClearProductSettings();
        StoredValues values = CompleteStoredValues();
        c.apply(values);
        Store(values);
        CSettingsStore& store = Reload();
        EXPECT_EQ(store.Weighting() == 2, c.valuesRead >= 1);
        EXPECT_EQ(store.Settings().readingRateMs == 1000, c.valuesRead >= 2);
        EXPECT_EQ(store.PrintComment() == QStringLiteral("Site survey"), c.valuesRead >= 3);
        EXPECT_EQ(store.Fahrenheit(), c.valuesRead >= 4);
        EXPECT_EQ(store.TabSeparated(), c.valuesRead >= 5);
        EXPECT_EQ(store.Email().smtpPort == 587, c.valuesRead >= 6);
        EXPECT_EQ(GetFixedText(store.Email().subject) == "Noise alert", c.valuesRead >= 6);
    }
}

TEST_F(CSettingsStoreTest, StoredZerosAndDamagedFieldsAreCorrectedOnLoading)
{
    SettingsRecord record = StoredSettingsRecord();
    record.restartInterval = 0;
    record.lcPeakWarningLevel = 0.0;
    record.guidelinePeriodLength = 0;
    record.nameAndStartupFlags = 0x1F;
    record.meterChannel = 99;
    std::memset(record.logBaseName, 'x', sizeof record.logBaseName);  // no terminator
    StoredValues values = CompleteStoredValues();
    values.settings = BytesOf(record);
    Store(values);

    const SettingsRecord& loaded = Reload().Settings();
    EXPECT_EQ(loaded.restartInterval, 86400u);
    EXPECT_EQ(loaded.lcPeakWarningLevel, 135.0);
    EXPECT_EQ(loaded.guidelinePeriodLength, 900u);
    EXPECT_EQ(loaded.scheduledStart, 43200u);
    EXPECT_EQ(loaded.nameAndStartupFlags & kFlagClearedAtLoad, 0u);
    EXPECT_EQ(loaded.meterChannel, 0u);
    EXPECT_EQ(GetFixedText(loaded.logBaseName).size(), kLogPathSize - 1);

    // The stored start time survives only in a record whose word beside it is not 0.
    record = StoredSettingsRecord();
    record.scheduledStartKept = 1;
    values.settings = BytesOf(record);
    Store(values);
    EXPECT_EQ(Reload().Settings().scheduledStart, 3600u);
}

TEST_F(CSettingsStoreTest, DeviceConnectionIsReadApartFromTheChain)
{
    const struct {
        const char* community;
        const char* port;
        const char* expectedCommunity;
        int expectedPort;
    } cases[] = {
        {"public", "1161", "public", 1161},
        {"", "65535", "private", 65535},
        {"rw", "0", "rw", 161},
        {"rw", "65536", "rw", 161},
        {"rw", "16x", "rw", 161},
        {"rw", "-161", "rw", 161},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        ClearProductSettings();
        QSettings settings = ProductSettings();
        // "SPL Weighting" is missing, so the chain stops at once.
        settings.setValue(QStringLiteral("Settings/Device Community"),
                          QString::fromUtf8(c.community));
        settings.setValue(QStringLiteral("Settings/Device Port"), QString::fromUtf8(c.port));
        settings.sync();
        CSettingsStore& store = Reload();
        EXPECT_EQ(store.DeviceCommunity(), QString::fromUtf8(c.expectedCommunity));
        EXPECT_EQ(store.DevicePort(), c.expectedPort);
    }
}

TEST_F(CSettingsStoreTest, AMissingLogFolderClearsTheNamesAndTheAutomaticStart)
{
    QTemporaryDir existing;
    const std::string folder = existing.path().toStdString();
    const std::string missing = folder + "/gone";
    const struct {
        const char* what;
        std::string current;
        std::string base;
        bool folderMissing;
    } cases[] = {
        {"no names", "", "", false},
        {"current name in an existing folder", folder + "/log_1.leq", missing + "/log", false},
        {"base name with a Windows separator", "", folder + "\\log", false},
        {"name without a folder", "log.leq", "", false},
        {"current name in a missing folder", missing + "/log_1.leq", folder + "/log", true},
        {"base name in a missing folder", "", missing + "\\log", true},
        {"a Windows drive", "C:\\Logs\\log.leq", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CSettingsStore store(secrets, &sink);
        SetFixedText(store.Settings().currentLogFile, c.current);
        SetFixedText(store.Settings().logBaseName, c.base);
        store.Settings().nameAndStartupFlags = kFlagAutoLogStartAtStartup | kFlagAppendEvent;
        const StartupCheck check = store.CheckLogFolder();
        EXPECT_EQ(check.logFolderMissing, c.folderMissing);
        if (c.folderMissing) {
            EXPECT_EQ(check.message,
                      "The path where the log is set to be stored does not exist!\n\n"
                      "Please review your settings.");
            EXPECT_EQ(GetFixedText(store.Settings().currentLogFile), "");
            EXPECT_EQ(GetFixedText(store.Settings().logBaseName), "");
            EXPECT_EQ(store.Settings().nameAndStartupFlags, kFlagAppendEvent);
        } else {
            EXPECT_EQ(check.message, "");
            EXPECT_EQ(GetFixedText(store.Settings().currentLogFile), c.current);
            EXPECT_EQ(store.Settings().nameAndStartupFlags,
                      kFlagAutoLogStartAtStartup | kFlagAppendEvent);
        }
    }
}

TEST_F(CSettingsStoreTest, PasswordsOfOlderRecordsAreTakenOver)
{
    EmailRecord email = StoredEmailRecord();
    email.authenticationRequired = 1;
    SetFixedText(email.password, "Typed-Pw\xE5 1");
    ApplyLegacyPasswordKey(email.password, sizeof email.password);
    SettingsRecord settings = StoredSettingsRecord();
    SetFixedText(settings.stopPassword, "stop-it");
    StoredValues values = CompleteStoredValues();
    values.email = BytesOf(email);
    values.settings = BytesOf(settings);
    Store(values);

    CSettingsStore& store = Reload();
    // Typed in Windows-1252 then, held as UTF-8 now.
    EXPECT_EQ(GetFixedText(store.Email().password), "Typed-Pw\u00e5 1");
    EXPECT_EQ(GetFixedText(store.Settings().stopPassword), "stop-it");
    EXPECT_TRUE(sink.errors.empty()) << "nothing had to come from the keyring";
}

TEST_F(CSettingsStoreTest, WithoutAKeyringPasswordsStayInMemoryAndTheUserIsToldOnce)
{
    CSettingsStore store(secrets, &sink);
    SetFixedText(store.Email().password, "smtp-Secret-1");
    SetFixedText(store.Settings().stopPassword, "stop-Secret-2");
    store.Email().authenticationRequired = 1;
    store.Settings().stopPasswordRequired = 1;

    EXPECT_FALSE(store.SaveSettings()) << "the passwords could not be kept";
    store.SaveSettings();
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_NE(sink.errors[0].find("this session only"), std::string::npos);
    EXPECT_EQ(GetFixedText(store.Email().password), "smtp-Secret-1");
    EXPECT_EQ(GetFixedText(store.Settings().stopPassword), "stop-Secret-2");

    const QByteArray file = SettingsFileBytes();
    ASSERT_FALSE(file.isEmpty());
    EXPECT_FALSE(file.contains("Secret")) << file.toStdString();
    EXPECT_EQ(StoredBinary("Email Notification").mid(261, 128), QByteArray(128, '\0'));
    EXPECT_EQ(StoredBinary("Settings").mid(0x1410, 64), QByteArray(64, '\0'));

    // The next start finds no password, and says so once since passwords are required.
    RecordingSink nextSink;
    CSettingsStore next(secrets, &nextSink);
    next.LoadDefaults();
    EXPECT_EQ(GetFixedText(next.Email().password), "");
    EXPECT_EQ(nextSink.errors.size(), 1u);
}

// Log names are UTF-8 in memory and in the stored record; records of the Windows program kept
// them in Windows-1252 and are brought over.
TEST_F(CSettingsStoreTest, NonAsciiLogNamesRoundTripAndFindTheirFolder)
{
    QTemporaryDir root;
    const struct {
        const char* what;
        std::string folder;        // UTF-8, created
        std::string storedSuffix;  // bytes of the stored file part
        std::string loadedSuffix;  // what the program holds after loading
    } cases[] = {
        {"Swedish", "/M\u00e4tning", "/Hall \u00e4.leq", "/Hall \u00e4.leq"},
        {"German", "/Stra\u00dfe", "/Gro\u00df.leq", "/Gro\u00df.leq"},
        {"CJK", "/\u6e2c\u5b9a", "/\u4f1a\u5834.leq", "/\u4f1a\u5834.leq"},
        {"Windows-1252 of an older record", "/Hall", "/M\xE4tning \xDF.leq",
         "/M\u00e4tning \u00df.leq"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string folder = root.path().toStdString() + c.folder;
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
        SettingsRecord settings = StoredSettingsRecord();
        settings.nameAndStartupFlags |= kFlagAutoLogStartAtStartup;
        SetFixedText(settings.logBaseName, folder + c.storedSuffix);
        SetFixedText(settings.currentLogFile, folder + c.storedSuffix);
        StoredValues values = CompleteStoredValues();
        values.settings = BytesOf(settings);
        Store(values);

        CSettingsStore& store = Reload();
        EXPECT_FALSE(lastCheck.logFolderMissing) << lastCheck.message;
        EXPECT_EQ(GetFixedText(store.Settings().logBaseName), folder + c.loadedSuffix);
        EXPECT_EQ(GetFixedText(store.Settings().currentLogFile), folder + c.loadedSuffix);
        EXPECT_NE(store.Settings().nameAndStartupFlags & kFlagAutoLogStartAtStartup, 0u);

        ASSERT_TRUE(store.SaveSettings());
        const QByteArray stored = StoredBinary("Settings");
        EXPECT_EQ(stored.mid(0x1208, 260).constData(), folder + c.loadedSuffix)
            << "stored as UTF-8, byte for byte";
    }
}

// A converted name that no longer fits its field is dropped rather than cut into another name.
TEST_F(CSettingsStoreTest, AnOlderNameTooLongOnceConvertedIsDropped)
{
    SettingsRecord settings = StoredSettingsRecord();
    SetFixedText(settings.logBaseName, std::string(200, '\xE4'));  // 400 bytes as UTF-8
    StoredValues values = CompleteStoredValues();
    values.settings = BytesOf(settings);
    Store(values);
    CSettingsStore& store = Reload();
    EXPECT_EQ(GetFixedText(store.Settings().logBaseName), "");
}
