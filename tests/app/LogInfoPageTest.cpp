// The Log Information page: language of the labels, editability, and when a guideline needs its
// own setup before it is taken.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "app/CLogInfoFrame.h"
#include "core/FixedText.h"

namespace quorvant {
namespace {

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
    EXPECT_EQ(current.guideline, kGuidelineGeneric);
    EXPECT_EQ(GetFixedText(current.event), "");

    setupAnswer = true;
    EXPECT_TRUE(page.Apply());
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
    EXPECT_NEAR(current.startTemperature, 25.0, 0.06);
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
    EXPECT_FALSE(page.Apply());
}

}  // namespace
}  // namespace quorvant
