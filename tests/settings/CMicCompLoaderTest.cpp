#include "settings/CMicCompLoader.h"

#include <QSettings>

#include <gtest/gtest.h>

namespace {

using quorvant::CMicCompLoader;

QSettings ProductSettings()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmark"),
                     QStringLiteral("Quorvant"));
}

// Texts as the list stores them; nullptr leaves the value out.
struct StoredMic {
    const char* name;
    const char* sensitivity;  // mV/Pa
    const char* date;
    const char* verified;
};

class CMicCompLoaderTest : public testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }

    static void Clear()
    {
        QSettings settings = ProductSettings();
        settings.clear();
        settings.sync();
    }

    // Writes entry n; a null field is left out, the way a damaged list would lack it.
    static void Store(unsigned n, const StoredMic& mic)
    {
        QSettings settings = ProductSettings();
        settings.beginGroup(QStringLiteral("Settings/MicCal"));
        const auto put = [&](const char* prefix, const char* value) {
            if (value != nullptr) {
                settings.setValue(QString::asprintf("%s%04u", prefix, n), QString::fromUtf8(value));
            }
        };
        put("Name", mic.name);
        put("Sens", mic.sensitivity);
        put("Date", mic.date);
        put("VerifiedDate", mic.verified);
        settings.endGroup();
        settings.sync();
    }
};

TEST_F(CMicCompLoaderTest, ReadsEntriesInOrderWithSensitivityInVoltsPerPascal)
{
    Store(0, {"MK221", "50.2", "1700000000", "Nov 14 2023"});
    Store(1, {"C:\\Mics\\KE4.mic", "12,5", "1600000000", "Sep 13 2020"});
    CMicCompLoader loader;
    ASSERT_TRUE(loader.Load());
    ASSERT_EQ(loader.Entries().size(), 2u);
    EXPECT_DOUBLE_EQ(loader.Entries()[0].sensitivity, 0.0502);
    EXPECT_EQ(loader.Entries()[0].calibrationDate, 1700000000u);
    EXPECT_EQ(loader.Entries()[0].verifiedDate, QStringLiteral("Nov 14 2023"));
    EXPECT_DOUBLE_EQ(loader.Entries()[1].sensitivity, 0.0125);
}

TEST_F(CMicCompLoaderTest, StopsAtTheFirstEntryWithAValueMissing)
{
    Store(0, {"A", "50", "1", "x"});
    Store(1, {"B", nullptr, "2", "y"});  // no sensitivity
    Store(2, {"C", "50", "3", "z"});
    CMicCompLoader loader;
    ASSERT_TRUE(loader.Load());
    ASSERT_EQ(loader.Entries().size(), 1u);
    EXPECT_FALSE(loader.Find(QStringLiteral("C")).has_value());
}

TEST_F(CMicCompLoaderTest, MalformedNumberEndsTheList)
{
    Store(0, {"A", "50", "not a date", "x"});
    CMicCompLoader loader;
    ASSERT_TRUE(loader.Load());
    EXPECT_TRUE(loader.Entries().empty());
}

TEST_F(CMicCompLoaderTest, MissingKeyGivesAnEmptyList)
{
    CMicCompLoader loader;
    EXPECT_FALSE(loader.Load());
    EXPECT_TRUE(loader.Entries().empty());
    EXPECT_FALSE(loader.Find(QStringLiteral("<Mic1>")).has_value());
}

TEST_F(CMicCompLoaderTest, ReadsNoMoreThanTenThousandEntries)
{
    QSettings settings = ProductSettings();
    settings.beginGroup(QStringLiteral("Settings/MicCal"));
    for (unsigned n = 0; n <= CMicCompLoader::kMaxEntries; ++n) {
        settings.setValue(QString::asprintf("Name%04u", n), QStringLiteral("M%1").arg(n));
        settings.setValue(QString::asprintf("Sens%04u", n), QStringLiteral("50"));
        settings.setValue(QString::asprintf("Date%04u", n), QStringLiteral("1"));
        settings.setValue(QString::asprintf("VerifiedDate%04u", n), QStringLiteral("v"));
    }
    settings.endGroup();
    settings.sync();
    CMicCompLoader loader;
    ASSERT_TRUE(loader.Load());
    EXPECT_EQ(loader.Entries().size(), CMicCompLoader::kMaxEntries);
    EXPECT_TRUE(loader.Find(QStringLiteral("M9999")).has_value());
    EXPECT_FALSE(loader.Find(QStringLiteral("M10000")).has_value());
}

TEST_F(CMicCompLoaderTest, FindIgnoresCaseFolderAndExtensionOnBothSides)
{
    Store(0, {"C:\\Mics\\Ke4.MIC", "10", "5", "v0"});
    Store(1, {"/home/m/<Mic1>", "20", "6", "v1"});
    Store(2, {"mk.221.cal", "30", "7", "v2"});
    CMicCompLoader loader;
    ASSERT_TRUE(loader.Load());
    const struct {
        const char* query;
        const char* expectedVerified;  // nullptr: not found
    } cases[] = {
        {"KE4", "v0"},
        {"d:/other/ke4.txt", "v0"},
        {"\\\\server\\share\\kE4", "v0"},
        {"<MIC1>", "v1"},
        {"mk.221.x", "v2"},
        {"MK.221.xyz", "v2"},
        {"mk.221", nullptr},
        {"Ke", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto found = loader.Find(QString::fromUtf8(c.query));
        if (c.expectedVerified == nullptr) {
            EXPECT_FALSE(found.has_value()) << c.query;
        } else {
            ASSERT_TRUE(found.has_value()) << c.query;
            EXPECT_EQ(found->verifiedDate, QString::fromUtf8(c.expectedVerified)) << c.query;
        }
    }
}

}  // namespace
