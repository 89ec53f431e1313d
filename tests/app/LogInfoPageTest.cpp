// The Log Information page: language of the labels, editability, and when a guideline needs its
// own setup before it is taken.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>
#include <QApplication>
#include <QKeyEvent>

#include "app/shell/CLogInfoFrame.h"
#include "core/FixedText.h"

namespace quorvant {
namespace {

// Gives the page records that belong to the fixture, so a test can change them directly and read
// what Apply stored. The guideline setup is replaced by a callback that writes nothing to the
// record: it notes the guideline in setupsRun and returns setupAnswer, true for accepted and false
// for cancelled.
class LogInfoPage : public testing::Test {
protected:
    LogInfoPage()
    {
        sources.current = &current;
        sources.logWeather = &logWeather;
        page.SetSources(sources);
        page.SetGuidelineSetup([this](std::int32_t guideline) {
            setupsRun.push_back(guideline);
            return setupAnswer;
        });
        page.Restore();
    }
    // Selects by the guideline stored with the entry, not by its position. A guideline that is not
    // listed gives index -1, which clears the selection.
    void Choose(std::int32_t guideline)
    {
        page.GuidelineList()->setCurrentIndex(page.GuidelineList()->findData(guideline));
    }

    LogInfoRecord current{};
    std::uint8_t logWeather = 0;
    LogInfoSources sources;
    CLogInfoFrame page;
    std::vector<std::int32_t> setupsRun;
    bool setupAnswer = true;
};

// The labels and the setup button follow the choice in the list at once, without Apply, and change
// back with it.
TEST_F(LogInfoPage, LabelsFollowTheGuidelineLanguage)
{
    EXPECT_EQ(page.LabelText(1128), QStringLiteral("Event"));
    Choose(kGuidelineSpInfo);
    EXPECT_EQ(page.LabelText(1128), QStringLiteral("Arrangemang"));
    EXPECT_EQ(page.LabelText(1), QStringLiteral("&Verkst\u00e4ll"));
    EXPECT_TRUE(page.SetupButton()->isEnabled());
    Choose(kGuidelineGeneric);
    EXPECT_EQ(page.LabelText(1134), QStringLiteral("&Restore"));
    EXPECT_FALSE(page.SetupButton()->isEnabled());
}

TEST_F(LogInfoPage, BritishIndustrialOnAFreshRecordRunsItsSetupInsteadOfStoring)
{
    Choose(kGuidelineBritishIndustrial);
    page.EventField()->setText(QStringLiteral("Yard"));
    setupAnswer = false;  // the setup is cancelled: nothing is stored
    EXPECT_FALSE(page.Apply());
    ASSERT_EQ(setupsRun.size(), 1u);
    EXPECT_EQ(setupsRun[0], kGuidelineBritishIndustrial);
    // Guideline and text are both checked, because a refused Apply must not store part of the
    // page.
    EXPECT_EQ(current.guideline, kGuidelineGeneric);
    EXPECT_EQ(GetFixedText(current.event), "");

    setupAnswer = true;
    EXPECT_TRUE(page.Apply());
    // The callback stores nothing, so this guideline was written by Apply once the setup was
    // accepted.
    EXPECT_EQ(current.guideline, kGuidelineBritishIndustrial);
}

TEST_F(LogInfoPage, GenericStoresTheFieldsWithTheTemperatureInCelsius)
{
    page.EventField()->setText(QStringLiteral("Caf\u00e9 night"));
    page.SetFahrenheit(true);
    page.SetStartTemperature(25.0);  // shown as 77.0 F
    EXPECT_TRUE(page.Apply());
    EXPECT_TRUE(setupsRun.empty());
    EXPECT_EQ(GetFixedText(current.event), "Caf\xe9 night");  // Windows-1252 in the record
    // The field shows tenths of a degree Fahrenheit, and 0.1 F is about 0.056 C, so the tolerance
    // allows for one step of the last digit on the way back to Celsius.
    EXPECT_NEAR(current.startTemperature, 25.0, 0.06);
}

// Types `text` a character at a time as a keyboard or an input method delivers it.
void Type(QWidget* field, const QString& text)
{
    // Goes by UTF-16 unit, so a character outside the basic plane would arrive as two halves.
    // sendEvent returns only after the event is handled, which lets the event live on the stack.
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QApplication::sendEvent(field, &press);
    }
}

TEST_F(LogInfoPage, TypedCharactersALogCannotKeepAreRefused)
{
    QLineEdit* event = page.EventField();
    // The euro sign is in Windows-1252 but not in Latin-1, so keeping it shows which set is the
    // limit. Only the unsupported character is dropped; those typed around it stay.
    Type(event, QStringLiteral("Konsert \u00e5\u00df\u591c\u20ac"));
    EXPECT_EQ(event->text(), QStringLiteral("Konsert \u00e5\u00df\u20ac"));
    event->clear();
    Type(event, QStringLiteral("\u91ce\u5916"));
    EXPECT_EQ(event->text(), QString());
    event->setText(QStringLiteral("Caf\u00e9"));
    EXPECT_TRUE(page.Apply());
    EXPECT_EQ(GetFixedText(current.event), "Caf\xe9");
}

TEST_F(LogInfoPage, ShownLogMakesEveryFieldReadOnly)
{
    LogInfoRecord shown{};
    SetFixedText(shown.event, "Old log");
    shown.guideline = 99;  // not listed: the first entry
    sources.shown = &shown;
    page.SetSources(sources);
    page.Restore();
    EXPECT_EQ(page.EventField()->text(), QStringLiteral("Old log"));
    EXPECT_EQ(page.ChosenGuideline(), kGuidelineGeneric);
    EXPECT_FALSE(page.EventField()->isEnabled());
    EXPECT_FALSE(page.GuidelineList()->isEnabled());
    EXPECT_FALSE(page.ApplyButton()->isEnabled());
    EXPECT_FALSE(page.RestoreButton()->isEnabled());
    // Apply refuses by itself as well, so the shown log does not depend on the disabled button
    // alone.
    EXPECT_FALSE(page.Apply());
}

// The SP-INFO setup must not touch K1 on its way in: 0, -2.5 and -1 dB are all valid, and a
// cancelled setup leaves the record as it was.
TEST_F(LogInfoPage, SpInfoSetupLeavesK1ToTheDialog)
{
    Choose(kGuidelineSpInfo);
    for (const double k1 : {0.0, -2.5, -1.0}) {
        for (const bool accepted : {false, true}) {
            current.guidelineParams.spInfo.k1 = k1;
            setupAnswer = accepted;
            page.SetupButton()->click();
            // Compared exactly: the value must be left untouched, not written back after a
            // conversion.
            EXPECT_EQ(current.guidelineParams.spInfo.k1, k1) << k1 << accepted;
        }
    }
    // Three values times two answers make six runs. A click on a disabled button does nothing, so
    // the count also proves that the button was enabled each time, and that choosing the guideline
    // ran no setup.
    EXPECT_EQ(setupsRun, std::vector<std::int32_t>(6, kGuidelineSpInfo));
}

TEST_F(LogInfoPage, SetupButtonNeedsAGuidelineWithSettingsAndNoLogShown)
{
    const struct {
        std::int32_t guideline;
        bool logging;
        bool enabled;
    } cases[] = {{kGuidelineBritish, false, true},
                 {kGuidelineBritishIndustrial, false, true},
                 {kGuidelineSpInfo, false, true},
                 {kGuidelineGeneric, false, false},
                 {kGuidelineBritish, true, false}};
    // The first and last cases differ only in logging, which alone disables the button.
    for (const auto& c : cases) {
        current.guideline = c.guideline;
        sources.logging = c.logging;
        page.SetSources(sources);
        page.Restore();
        Choose(c.guideline);
        EXPECT_EQ(page.SetupButton()->isEnabled(), c.enabled) << c.guideline << c.logging;
    }
}

// A running log shows whether it records weather, as it will once it is loaded.
TEST_F(LogInfoPage, WeatherBoxShowsTheShownLogsWeather)
{
    // A live or loaded log outranks the setting: the second case has the setting at 1 but stays
    // unchecked because its log has no weather. With no log, the box follows the setting, and the
    // sensors decide only whether it can be changed, as the last two cases show.
    const struct {
        bool logging;
        bool loaded;
        bool logHasWeather;
        bool sensors;
        std::uint8_t weatherSetting;
        bool checked;
        bool enabled;
    } cases[] = {
        {true, false, true, true, 0, true, false},    // live log with weather
        {true, false, false, true, 1, false, false},  // live log without
        {false, true, true, false, 0, true, false},   // loaded log with weather
        {false, false, false, true, 1, true, true},   // nothing shown: the setting
        {false, false, false, false, 1, true, false},
    };
    LogInfoRecord shown{};
    for (const auto& c : cases) {
        sources.logging = c.logging;
        sources.shown = c.loaded ? &shown : nullptr;
        sources.shownLogHasWeather = c.logHasWeather;
        sources.weatherSensors = c.sensors;
        // The page reaches this through the pointer set in the fixture's constructor, so only the
        // value changes here.
        logWeather = c.weatherSetting;
        page.SetSources(sources);
        page.Restore();
        EXPECT_EQ(page.WeatherBox()->isChecked(), c.checked) << c.logging << c.loaded;
        EXPECT_EQ(page.WeatherBox()->isEnabled(), c.enabled) << c.logging << c.loaded;
    }
}

}  // namespace
}  // namespace quorvant
