/*
 * Checks how the graph page's settings and log information are saved to the registry and read
 * back. Tests save a fully changed set, damage or replace single values where needed, and load
 * into fresh objects that still hold the defaults. What differs afterwards shows how far the
 * reading got. The store outlives a test, so the fixture clears the key before and after every
 * one.
 */
#include <gtest/gtest.h>

#include <QSettings>
#include <cstring>

#include "core/qt/GRegistry.h"
#include "display/graph/LogFrameRegistry.h"
#include "leq/LogInfoRecord.h"

namespace quorvant {
namespace {

// The key as GRegistry spells it. The helpers that go through QSettings reach the same place with
// '/' between the parts.
const QString kKey = QStringLiteral("Settings\\LogFrame");

class LogFrameRegistryTest : public testing::Test {
protected:
    void SetUp() override { ClearKey(); }
    void TearDown() override { ClearKey(); }

    // Organisation and application must name the store that GRegistry writes to; otherwise values
    // from an earlier test would survive and the missing-key test would find them.
    static void ClearKey()
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmark"),
                        QStringLiteral("Quorvant"));
        store.remove(QStringLiteral("Settings/LogFrame"));
        store.sync();
    }

    // Deletes one value and leaves the rest of the key intact, to imitate an incomplete set. The
    // sync writes the removal out before the settings are loaded through another object.
    static void RemoveValue(const QString& name)
    {
        QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Velmark"),
                        QStringLiteral("Quorvant"));
        store.beginGroup(QStringLiteral("Settings/LogFrame"));
        store.remove(name);
        store.endGroup();
        store.sync();
    }

    // Replaces a saved value with any text, including text that cannot be read as the number or
    // flag expected under that name.
    static void WriteText(const QString& name, const QString& text)
    {
        GRegistry registry;
        ASSERT_TRUE(registry.Open(RegistryRoot::CurrentUser, kKey, true));
        ASSERT_TRUE(registry.WriteText(name, text));
    }

    // Every value away from its default.
    static LogGraphSettings Changed()
    {
        // A setting left at its default would pass the round trip even if it were never saved or
        // loaded, so a new member needs a line here and another in Same.
        LogGraphSettings s;
        s.showMax = false;
        s.showMin = s.showAve = s.showPeak = s.showRolling = true;
        s.showPeriod = s.showSession = s.showZoomed = false;
        s.listenToLogChannel = false;
        s.listenToBothChannels = s.boostPlayback20dB = true;
        s.visibleTimeWhileLog = 3600;
        s.showPercentileN = {true, false, true, false, true, false, true, true};
        s.percentileN = {98, 94.5, 89, 49, 24, 9, 2, 0.5};
        s.showPercentiles = true;
        s.octavePeriod[3] = s.octavePeriod[10] = true;
        s.octaveSession[1] = true;
        s.scaleTop = 120;
        s.scaleRange = 60;
        return s;
    }

    static LogInfoRecord StoredInfo()
    {
        LogInfoRecord info{};
        // The tag has to be the current one, or loading skips the record and the event text never
        // arrives.
        info.tag = kLogInfoTag;
        info.guideline = kGuidelineBritish;
        std::strcpy(info.event, "Festival");
        return info;
    }
};

bool Same(const LogGraphSettings& a, const LogGraphSettings& b)
{
    // Equal bytes settle the matter at once. Unequal bytes may differ merely in the padding
    // between members, whose content is unspecified, so the members then decide one by one.
    return std::memcmp(&a, &b, sizeof a) == 0 ||
           (a.showMax == b.showMax && a.showMin == b.showMin && a.showAve == b.showAve &&
            a.showPeak == b.showPeak && a.showPeriod == b.showPeriod &&
            a.showSession == b.showSession && a.showRolling == b.showRolling &&
            a.showZoomed == b.showZoomed && a.listenToLogChannel == b.listenToLogChannel &&
            a.listenToBothChannels == b.listenToBothChannels &&
            a.boostPlayback20dB == b.boostPlayback20dB &&
            a.visibleTimeWhileLog == b.visibleTimeWhileLog &&
            a.showPercentileN == b.showPercentileN && a.percentileN == b.percentileN &&
            a.showPercentiles == b.showPercentiles && a.octavePeriod == b.octavePeriod &&
            a.octaveSession == b.octaveSession && a.scaleTop == b.scaleTop &&
            a.scaleRange == b.scaleRange);
}

TEST_F(LogFrameRegistryTest, RoundTripOfEveryValue)
{
    ASSERT_TRUE(SaveLogFrameSettings(Changed(), StoredInfo()));
    LogGraphSettings read;
    LogInfoRecord info{};
    EXPECT_TRUE(LoadLogFrameSettings(read, info));
    EXPECT_TRUE(Same(read, Changed()));
    EXPECT_STREQ(info.event, "Festival");
    EXPECT_EQ(info.guideline, kGuidelineBritish);
}

TEST_F(LogFrameRegistryTest, MissingKeyOrInformationLeavesDefaults)
{
    LogGraphSettings read;
    LogInfoRecord info{};
    EXPECT_FALSE(LoadLogFrameSettings(read, info));
    EXPECT_TRUE(Same(read, LogGraphSettings{}));

    ASSERT_TRUE(SaveLogFrameSettings(Changed(), StoredInfo()));
    RemoveValue(QStringLiteral("LogInfo"));
    // All other settings are still stored at this point. A missing information record alone makes
    // the load fail before it takes over any of them, so the defaults and the zero tag remain.
    EXPECT_FALSE(LoadLogFrameSettings(read, info));
    EXPECT_TRUE(Same(read, LogGraphSettings{}));
    EXPECT_EQ(info.tag, 0u);
}

TEST_F(LogFrameRegistryTest, ReadingStopsAtTheFirstMissingOrUnreadableValue)
{
    // "Show Zoomed LEQ" is read after "Visible Time While Log", though written before it.
    struct Case {
        const char* name;
        const char* badText;  // nullptr: the value is removed
    };
    // The numbers in the value names count from zero, so "Percentile 3" belongs to percentileN[3].
    // That is why the checks below look at index 2, read before the break, and index 4, read after
    // it.
    const Case cases[] = {
        {"Percentile 3", nullptr}, {"Show Percentile 3", "yes"}, {"Percentile 3", "many"}};
    for (const Case& c : cases) {
        // Saved afresh for every case, because the case before has removed or spoilt a value.
        ASSERT_TRUE(SaveLogFrameSettings(Changed(), StoredInfo()));
        if (c.badText == nullptr) {
            RemoveValue(QString::fromLatin1(c.name));
        } else {
            WriteText(QString::fromLatin1(c.name), QString::fromLatin1(c.badText));
        }
        LogGraphSettings read;
        LogInfoRecord info{};
        EXPECT_FALSE(LoadLogFrameSettings(read, info));
        const LogGraphSettings changed = Changed();
        const LogGraphSettings defaults;
        EXPECT_EQ(read.visibleTimeWhileLog, changed.visibleTimeWhileLog) << c.name;
        EXPECT_EQ(read.showZoomed, changed.showZoomed) << c.name;
        // Index 2 was reached, so it holds the stored 89 and not the default.
        EXPECT_EQ(read.percentileN[2], changed.percentileN[2]) << c.name;
        EXPECT_EQ(read.showPercentileN[2], changed.showPercentileN[2]) << c.name;
        // The store holds a good 24 for index 4, yet the default stays: reading does not resume
        // after the value that failed.
        EXPECT_EQ(read.percentileN[4], defaults.percentileN[4]) << c.name;
        EXPECT_EQ(read.showPercentiles, defaults.showPercentiles) << c.name;
        EXPECT_EQ(read.scaleRange, defaults.scaleRange) << c.name;
    }
}

TEST_F(LogFrameRegistryTest, InformationOfAnotherVersionIsSkippedButReadingGoesOn)
{
    LogInfoRecord old = StoredInfo();
    old.tag = kOldLogInfoTag;
    ASSERT_TRUE(SaveLogFrameSettings(Changed(), old));
    LogGraphSettings read;
    LogInfoRecord info{};
    // Text already in the record, to show that a skipped one leaves the caller's information
    // untouched instead of clearing it.
    std::strcpy(info.event, "Current");
    EXPECT_TRUE(LoadLogFrameSettings(read, info));
    EXPECT_STREQ(info.event, "Current");
    EXPECT_TRUE(Same(read, Changed()));
}

TEST_F(LogFrameRegistryTest, DecimalCommaIsAccepted)
{
    ASSERT_TRUE(SaveLogFrameSettings(Changed(), StoredInfo()));
    // Overwrites the 0.5 saved just before, so a result of 0.1 can come only from the text with
    // the comma.
    WriteText(QStringLiteral("Percentile 7"), QStringLiteral("0,1"));
    LogGraphSettings read;
    LogInfoRecord info{};
    EXPECT_TRUE(LoadLogFrameSettings(read, info));
    EXPECT_DOUBLE_EQ(read.percentileN[7], 0.1);
}

}  // namespace
}  // namespace quorvant
