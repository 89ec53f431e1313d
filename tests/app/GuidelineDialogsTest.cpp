// The settings dialogs of the British, British Industrial and SP-INFO guidelines: what they show
// when opened, how their fields are coupled, and what OK stores (and Cancel does not).
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstring>

#include "RecordingSink.h"
#include "TypeIntoField.h"
#include "WhenShown.h"
#include "app/dialogs/CSPLLog.h"
#include "app/guidelines/CBritishGuide.h"
#include "app/guidelines/CBritishIndustrial.h"
#include "app/guidelines/CBritishInfoGroup.h"
#include "app/guidelines/CSPINFO2007Dlg.h"
#include "app/guidelines/GuidelineSetup.h"
#include "core/FixedText.h"
#include "display/GFloatSpinButton.h"
#include "display/GIntSpinButton.h"

namespace quorvant {
namespace {

using test::Type;

// Google Test builds a new fixture for each TEST_F, so what one test writes into the two records
// never reaches the next. Inside a test the records do live on from one loop pass to the next,
// which is why some loops reset them or store into copies.
class GuidelineDialog : public testing::Test {
protected:
    GuidelineDialog()
    {
        // Index 0 is the entry that the dialogs show as the microphone, with its description and
        // its class. Tests that change neither rely on this pair, for example for the class 1
        // uncertainty of 1.0.
        settings.micClass[0] = 1;
        SetFixedText(settings.deviceDescription[0], "Norvex mKestrel s4711");
    }
    SettingsRecord settings = MakeDefaultSettingsRecord();
    LogInfoRecord info{};
};

// --- British -----------------------------------------------------------------------------

TEST_F(GuidelineDialog, BritishShowsThePeriodsAndTheUncertaintyOfTheMicrophone)
{
    // The first four members go into the records, the next five are what the open dialog must
    // show, and the last two are what Store must write. Lengths are seconds in the records and
    // minutes in the dialog.
    struct Case {
        std::uint32_t guidelinePeriod;
        std::int32_t rolling;
        std::int16_t micClass;
        const char* description;
        int periodShown, rollingShown;
        const char* uncertainty;
        const char* microphone;
        const char* micClassText;
        std::uint32_t periodStored;
        std::int32_t rollingStored;
    };
    // Both lengths are held to 1 to 480 minutes: 900 s shows as 15, while 86400 s would be 1440
    // and shows as 480, which is stored as 28800 s. Class 1 gives an uncertainty of 1.0, class 2
    // gives 1.5, and classes 0 and 3 give 0.0 with an unknown class text. A path as description is
    // cut down to its bare file name.
    const Case cases[] = {
        {900, 300, 1, "Norvex mKestrel s4711", 15, 5, "1.0", "Norvex mKestrel s4711", "1", 900,
         300},
        // Less than a minute is one minute, and OK then stores 60 s.
        {100, 0, 2, "C:\\mics\\Field.cfg", 1, 1, "1.5", "Field", "2", 60, 60},
        {7200, 3600, 0, "", 120, 60, "0.0", "<None selected>", "<Unknown>", 7200, 3600},
        {86400, 99999, 3, "x", 480, 480, "0.0", "x", "<Unknown>", 28800, 28800},
    };
    for (const Case& c : cases) {
        settings.guidelinePeriodLength = c.guidelinePeriod;
        settings.micClass[0] = c.micClass;
        SetFixedText(settings.deviceDescription[0], c.description);
        info.guidelineParams.british.rollingLength = c.rolling;
        CBritishGuide dialog(settings, info);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("British Settings"));
        EXPECT_EQ(dialog.PeriodMinutes()->GetValue(), c.periodShown) << c.guidelinePeriod;
        EXPECT_EQ(dialog.RollingMinutes()->GetValue(), c.rollingShown) << c.rolling;
        const CBritishInfoGroup& shown = dialog.Information();
        EXPECT_EQ(shown.FieldText(1044), QString::fromLatin1(c.uncertainty));
        EXPECT_EQ(shown.FieldText(1180), QStringLiteral("140"));
        EXPECT_EQ(shown.FieldText(1101), QStringLiteral("107"));
        EXPECT_EQ(shown.FieldText(1142), QString::fromLatin1(c.microphone));
        EXPECT_EQ(shown.FieldText(1141), QString::fromLatin1(c.micClassText));

        // Store writes into copies, so that the fixture's records remain the input of this case
        // and can serve below as the reference for a field that must not change.
        SettingsRecord storedSettings = settings;
        LogInfoRecord storedInfo = info;
        dialog.Store(storedSettings, storedInfo);
        EXPECT_EQ(storedSettings.guidelinePeriodLength, c.periodStored);
        EXPECT_EQ(storedInfo.guidelineParams.british.periodLength,
                  static_cast<std::int32_t>(c.periodStored));
        EXPECT_EQ(storedInfo.guidelineParams.british.rollingLength, c.rollingStored);
        EXPECT_DOUBLE_EQ(storedSettings.lcPeakWarningLevel, 140.0);
        EXPECT_DOUBLE_EQ(storedSettings.leqWarningLevel, 107.0);
        // The expected number is parsed from the text the dialog must show, which ties the stored
        // uncertainty to the displayed one.
        EXPECT_DOUBLE_EQ(storedSettings.measurementUncertainty,
                         QString::fromLatin1(c.uncertainty).toDouble());
        // The British dialog sets the peak and Leq warning levels but leaves this one as it was.
        EXPECT_DOUBLE_EQ(storedSettings.lmaxWarningLevel, settings.lmaxWarningLevel);
    }
}

TEST_F(GuidelineDialog, BritishTypedMinutesAreStoredAsSeconds)
{
    CBritishGuide dialog(settings, info);
    Type(dialog.PeriodMinutes(), "60");
    Type(dialog.RollingMinutes(), "500");  // beyond the range: brought back to 480
    EXPECT_EQ(dialog.RollingMinutes()->GetValue(), 480);
    // This time the result goes into the same records the dialog was opened with, as happens when
    // a user confirms. 60 minutes become 3600 s and the limited 480 minutes become 28800 s.
    dialog.Store(settings, info);
    EXPECT_EQ(settings.guidelinePeriodLength, 3600u);
    EXPECT_EQ(info.guidelineParams.british.rollingLength, 28800);
}

// A cancelled dialog leaves both records byte for byte as they were.
TEST_F(GuidelineDialog, CancelStoresNothingInAnyGuideline)
{
    // Values in the SP-INFO part give the comparison below something to lose: a dialog that wrote
    // its own reading of them back on Cancel would change these bytes.
    info.guidelineParams.spInfo.k1 = -2.5;
    info.guidelineParams.spInfo.sigma2 = 0.0;  // not set: the dialog reads it as 1 dB
    for (const std::int32_t guideline :
         {kGuidelineBritish, kGuidelineBritishIndustrial, kGuidelineSpInfo}) {
        const SettingsRecord settingsBefore = settings;
        const LogInfoRecord infoBefore = info;
        // The handler has to be in place before the runner is called, because the runner returns
        // only when its dialog has been answered. Waiting for the base class QDialog lets the same
        // handler serve all three dialogs.
        test::WhenShown<QDialog>([](QDialog& dialog) { dialog.reject(); });
        EXPECT_FALSE(RunGuidelineSetup(guideline, settings, info, nullptr)) << guideline;
        // Comparing raw bytes covers every field without listing them, including fields added to
        // the records later.
        EXPECT_EQ(std::memcmp(&settings, &settingsBefore, sizeof settings), 0) << guideline;
        EXPECT_EQ(std::memcmp(&info, &infoBefore, sizeof info), 0) << guideline;
    }
    // The generic guideline has nothing to set up. No handler is waiting here, so the runner has
    // to return false without a dialog that needs an answer.
    EXPECT_FALSE(RunGuidelineSetup(kGuidelineGeneric, settings, info, nullptr));
}

TEST_F(GuidelineDialog, OkThroughTheRunnerStoresOnlyWhatTheDialogSets)
{
    // The calibration and the event are not among the British dialog's fields. They get
    // recognisable values so that a Store that replaced whole records instead of single fields
    // would show up.
    settings.fieldCalibration[0] = 0.7;
    SetFixedText(info.event, "Concert");
    test::WhenShown<CBritishGuide>([](CBritishGuide& dialog) {
        dialog.PeriodMinutes()->SetValue(5);
        dialog.accept();
    });
    EXPECT_TRUE(RunGuidelineSetup(kGuidelineBritish, settings, info, nullptr));
    // The period is kept twice, in the settings and in the guideline's own parameters, and both
    // must receive 5 * 60 = 300 s.
    EXPECT_EQ(settings.guidelinePeriodLength, 300u);
    EXPECT_EQ(info.guidelineParams.british.periodLength, 300);
    EXPECT_DOUBLE_EQ(settings.fieldCalibration[0], 0.7);
    EXPECT_EQ(GetFixedText(info.event), "Concert");
    EXPECT_EQ(info.guideline, kGuidelineGeneric);  // the caller stores the id
}

// --- British Industrial ------------------------------------------------------------------

std::vector<int> TickedBands(const CBritishIndustrial& dialog)
{
    // Bands are collected in ascending order, so the result can be compared directly with the
    // ordered lists in the test cases. Band 0 is not asked for; the boxes are numbered from 1 to
    // 10.
    std::vector<int> ticked;
    for (int band = 1; band <= 10; ++band) {
        if (dialog.BandBox(band)->isChecked()) {
            ticked.push_back(band);
        }
    }
    return ticked;
}

TEST_F(GuidelineDialog, BritishIndustrialOpensWithDefaultsUntilConfirmedOnce)
{
    struct Case {
        const char* what;
        bool marker;
        std::uint32_t guidelinePeriod;
        const char* periodShown;
        int rollingShown;
        std::vector<int> bandsShown;
    };
    // Without the marker the dialog ignores the stored rolling length of 600 s and the band flags,
    // and opens with 1 minute and bands 2 and 3. With the marker it shows 10 minutes and exactly
    // the stored bands, even when there are none. The period comes from the settings in both
    // situations, and a length that is not in the list, such as 1000 or 0, falls back to 15
    // minutes.
    const Case cases[] = {
        {"fresh record, period not listed", false, 1000, " 15 minutes", 1, {2, 3}},
        {"fresh record, listed period", false, 3600, " 1 hour", 1, {2, 3}},
        {"fresh record, 10 s", false, 10, " 10 seconds", 1, {2, 3}},
        {"confirmed record", true, 86400, " 24 hours", 10, {1, 6}},
        {"confirmed record, no band", true, 0, " 15 minutes", 10, {}},
    };
    for (const Case& c : cases) {
        // A new record for each case clears the marker and the band flags of the previous one,
        // which would otherwise make a fresh record look confirmed.
        info = LogInfoRecord{};
        BritishIndustrialParams& params = info.guidelineParams.britishIndustrial;
        params.rollingLength = 600;
        if (c.marker) {
            params.britishPeriodMarker = kIndustrialMarker;
            for (int band : c.bandsShown) {
                // The flags are indexed by the band number itself, the same number BandBox takes,
                // so index 0 stays unused in these cases.
                params.bandFlags[band] = 1;
            }
        }
        settings.guidelinePeriodLength = c.guidelinePeriod;
        CBritishIndustrial dialog(settings, info);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("British Industrial Settings"));
        EXPECT_EQ(dialog.PeriodList()->count(), 17);
        EXPECT_EQ(dialog.PeriodList()->currentText(), QString::fromLatin1(c.periodShown)) << c.what;
        EXPECT_EQ(dialog.RollingMinutes()->GetValue(), c.rollingShown) << c.what;
        EXPECT_EQ(TickedBands(dialog), c.bandsShown) << c.what;
    }
}

TEST_F(GuidelineDialog, BritishIndustrialBandLabelsReadAsTheBands)
{
    CBritishIndustrial dialog(settings, info);
    const char* const labels[] = {"31.5Hz", "63Hz", "125Hz", "250Hz", "500Hz",
                                  "1kHz",   "2kHz", "4kHz",  "8kHz",  "16kHz"};
    // Bands count from 1 and the label array from 0, hence the shift by one: band 6 reads
    // labels[5], "1kHz".
    for (int band = 1; band <= 10; ++band) {
        EXPECT_EQ(dialog.BandBox(band)->text(), QString::fromLatin1(labels[band - 1]));
    }
    EXPECT_EQ(dialog.Information().FieldText(1044), QStringLiteral("1.0"));
}

TEST_F(GuidelineDialog, BritishIndustrialOkSetsMarkerPeriodAndBands)
{
    struct Case {
        std::vector<int> ticked;
        bool octaveLogging;
    };
    // Octave logging is not a field of its own in the dialog. It follows from the boxes: one
    // ticked band is enough to turn it on, and no band turns it off. Band 10 alone checks the
    // upper end of the range.
    const Case cases[] = {{{1, 6}, true}, {{}, false}, {{10}, true}};
    for (const Case& c : cases) {
        info = LogInfoRecord{};
        info.guidelineParams.britishIndustrial.bandFlags[0] = 1;  // 16 Hz is never recorded
        CBritishIndustrial dialog(settings, info);
        // The record has no marker, so the dialog opens with bands 2 and 3 ticked. Setting every
        // box, on or off, removes those defaults as well.
        for (int band = 1; band <= 10; ++band) {
            dialog.BandBox(band)->setChecked(std::find(c.ticked.begin(), c.ticked.end(), band) !=
                                             c.ticked.end());
        }
        // The items carry their length in seconds as data, so the choice does not depend on the
        // text or the position of the entry.
        dialog.PeriodList()->setCurrentIndex(dialog.PeriodList()->findData(300));
        Type(dialog.RollingMinutes(), "3");
        dialog.Store(settings, info);
        const BritishIndustrialParams& params = info.guidelineParams.britishIndustrial;
        EXPECT_EQ(params.britishPeriodMarker, kIndustrialMarker);
        EXPECT_EQ(params.periodLength, 300);
        EXPECT_EQ(settings.guidelinePeriodLength, 300u);
        EXPECT_EQ(params.rollingLength, 180);
        // The flag was set to 1 before the dialog opened, so a 0 here proves that Store clears it
        // and does not merely leave it alone.
        EXPECT_EQ(params.bandFlags[0], 0);
        for (int band = 1; band <= 10; ++band) {
            const bool wanted = std::find(c.ticked.begin(), c.ticked.end(), band) != c.ticked.end();
            EXPECT_EQ(params.bandFlags[band], wanted ? 1 : 0) << band;
        }
        EXPECT_EQ(params.octaveLogging, c.octaveLogging ? 1 : 0);
        EXPECT_DOUBLE_EQ(settings.lcPeakWarningLevel, 140.0);
        EXPECT_DOUBLE_EQ(settings.leqWarningLevel, 107.0);
        EXPECT_DOUBLE_EQ(settings.measurementUncertainty, 1.0);
    }
}

// --- SP-INFO ---------------------------------------------------------------------------------

class SpInfoDialog : public GuidelineDialog {
protected:
    // The base constructor has already set a class 1 microphone, for which 0.5 is the first Sigma
    // 1 item. Equal reference and measured levels make K5 zero, so a test starts without a level
    // correction unless it enters one.
    SpInfoDialog()
    {
        SpInfoParams& params = info.guidelineParams.spInfo;
        params.arrangementType = 0;
        params.sigma1 = 0.5;
        params.sigma2 = 1.0;
        params.referenceLevel = 100.0;
        params.measuredLevel = 100.0;
    }
    // Qt reports an index change only when the index really differs, so choosing the item that is
    // already shown sets off no coupling.
    static void Choose(QComboBox* list, int index) { list->setCurrentIndex(index); }
};

TEST_F(SpInfoDialog, MicrophoneListsFollowEachOther)
{
    struct Case {
        int k1Item, sigma1Item;  // on opening
        int changedList;         // 1103 K1 or 1108 Sigma 1
        int chosenItem;
        int k1After, sigma1After;
    };
    // Item 0 of both lists is the stand, and items 1 and 2 are body-worn. A choice moves the other
    // list only if that list is in the other group, and then to item 0 or item 1. In the first
    // case Sigma 1 goes to item 2, so K1 leaves the stand for item 1; in the fourth both are
    // body-worn already, and Sigma 1 keeps item 2.
    const Case cases[] = {
        {0, 0, 1108, 2, 1, 2},  // a body-worn placement brings a body-worn K1
        {2, 1, 1108, 0, 0, 0},  // free-standing brings the stand
        {0, 0, 1103, 2, 2, 1},
        {1, 2, 1103, 2, 2, 2},  // body-worn to body-worn: the other list stays
        {1, 1, 1103, 0, 0, 0},
        {1, 0, 1108, 0, 1, 0},  // opened inconsistent: nothing moves until a choice is made
    };
    // The record stores decibel values, not item numbers, and the dialog has to find the item
    // again by its value. The Sigma 1 values here are those of a class 1 microphone.
    const double k1Values[] = {0.0, -2.5, -1.0};
    const double sigma1Values[] = {0.5, 1.2, 1.5};
    for (const Case& c : cases) {
        info.guidelineParams.spInfo.k1 = k1Values[c.k1Item];
        info.guidelineParams.spInfo.sigma1 = sigma1Values[c.sigma1Item];
        CSPINFO2007Dlg dialog(settings, info);
        // These are assertions because the expected result of the choice only makes sense from the
        // right starting position.
        ASSERT_EQ(dialog.List(1103)->currentIndex(), c.k1Item);
        ASSERT_EQ(dialog.List(1108)->currentIndex(), c.sigma1Item);
        Choose(dialog.List(c.changedList), c.chosenItem);
        EXPECT_EQ(dialog.List(1103)->currentIndex(), c.k1After) << c.changedList;
        EXPECT_EQ(dialog.List(1108)->currentIndex(), c.sigma1After) << c.changedList;
    }
}

TEST_F(SpInfoDialog, UncertaintyAndLimitsFollowTheDescription)
{
    struct Case {
        const char* what;
        int arrangement;
        std::int16_t micClass;
        int sigma1Item;
        const char* sigma2;
        double reference, measured;
        int age;
        const char* sigma3;
        const char* mo;
        const char* maxLaf;
        const char* maxLaeq;
    };
    // The uncertainty is 2 * sqrt(Sigma 3 / n + Sigma 1 squared + Sigma 2), where Sigma 3 is the
    // distance between reference and measured level, and n is 5 indoors and 10 for arrangements 1
    // and 3. The last case gives 2 * sqrt(5/10 + 2.25 + 0.5) = 3.61. The limits before it is
    // subtracted are 115 and 100 for age item 0, 110 and 97 for item 1, and 110 and 90 for item 2.
    // The display rounds to whole decibels: 115 - 3.61 = 111.39 shows as 111.
    const Case cases[] = {
        // 2 * sqrt(2/5 + 0.25 + 1.0) = 2.57
        {"indoors", 0, 1, 0, "1", 100, 98, 0, "2.0", "2.6", "112", "97"},
        // 2 * sqrt(2/10 + 0.25 + 1.0) = 2.41
        {"outdoors", 1, 1, 0, "1", 100, 98, 0, "2.0", "2.4", "113", "98"},
        {"small children", 0, 1, 0, "1", 100, 98, 2, "2.0", "2.6", "107", "87"},
        // 2 * sqrt(0 + 1.3^2 + 0.1) = 2.68; class 2 lists its own sigmas
        {"class 2, pocket", 2, 2, 1, "0.1", 90, 90, 1, "0.0", "2.7", "107", "94"},
        {"measured above the reference", 3, 1, 2, "0,5", 90, 95, 0, "5.0", "3.6", "111", "96"},
    };
    for (const Case& c : cases) {
        // The class has to be set before the dialog is built, because it decides which Sigma 1
        // values the list offers.
        settings.micClass[0] = c.micClass;
        CSPINFO2007Dlg dialog(settings, info);
        Choose(dialog.List(1105), c.arrangement);
        Choose(dialog.List(1108), c.sigma1Item);
        Choose(dialog.List(1115), c.age);
        // Sigma 2 is typed as text so that a decimal comma is tried too: "0,5" must count as 0.5.
        Type(dialog.Field(1111), c.sigma2);
        Type(dialog.Field(1106), QByteArray::number(c.reference).constData());
        Type(dialog.Field(1107), QByteArray::number(c.measured).constData());
        EXPECT_EQ(dialog.Text(1113), QString::fromLatin1(c.sigma3)) << c.what;
        EXPECT_EQ(dialog.Text(1044), QString::fromLatin1(c.mo)) << c.what;
        EXPECT_EQ(dialog.Text(1102), QString::fromLatin1(c.maxLaf)) << c.what;
        EXPECT_EQ(dialog.Text(1101), QString::fromLatin1(c.maxLaeq)) << c.what;
    }
}

TEST_F(SpInfoDialog, CorrectionsK3RowsAndWarningFollowTheArrangement)
{
    struct Case {
        int arrangement;
        double k3Position1, k3Position2, reference, measured;
        int k1Item;
        const char* laf;   // K1 + K5
        const char* laeq;  // K1 + K5 + K3
        bool k3Rows;
        bool warning;
    };
    // K5 is the reference level minus the measured level, so it can be negative: 100 - 101 = -1,
    // and with K1 at -2.5 the sum is -3.5. K3 depends on d, the difference between the two K3
    // positions, and is added to the LAeq correction only. The pairs at 4.0 and 4.1 and at K5 5
    // and 6 sit on either side of a limit.
    const Case cases[] = {
        {0, 94.0, 90.0, 100, 100, 0, "0.0", "-1.0", true, false},   // d = 4.0: K3 -1.0
        {0, 94.1, 90.0, 100, 100, 0, "0.0", "-1.5", true, false},   // d = 4.1: -1.5
        {1, 110.0, 90.0, 100, 100, 0, "0.0", "-2.5", true, false},  // d = 20: -2.5
        {1, 91.9, 90.0, 100, 100, 0, "0.0", "0.0", true, false},    // d = 1.9: none
        {0, 90.0, 90.0, 106, 100, 1, "3.5", "3.5", true, true},     // K5 6 > 5: warning
        {0, 90.0, 90.0, 105, 100, 2, "4.0", "4.0", true, false},    // K5 5: no warning
        {2, 110.0, 90.0, 106, 100, 0, "6.0", "6.0", false, false},  // seated: no K3, no warning
        {3, 110.0, 90.0, 100, 101, 1, "-3.5", "-3.5", false, false},
    };
    for (const Case& c : cases) {
        CSPINFO2007Dlg dialog(settings, info);
        Choose(dialog.List(1105), c.arrangement);
        Choose(dialog.List(1103), c.k1Item);
        // QByteArray::number writes a decimal point whatever the locale, and its six significant
        // digits keep 94.1 as "94.1".
        Type(dialog.Field(1104), QByteArray::number(c.k3Position1).constData());
        Type(dialog.Field(1110), QByteArray::number(c.k3Position2).constData());
        Type(dialog.Field(1106), QByteArray::number(c.reference).constData());
        Type(dialog.Field(1107), QByteArray::number(c.measured).constData());
        EXPECT_EQ(dialog.Text(1109), QString::fromLatin1(c.laf)) << c.arrangement;
        EXPECT_EQ(dialog.Text(1040), QString::fromLatin1(c.laeq)) << c.arrangement;
        EXPECT_EQ(dialog.K3RowsShown(), c.k3Rows) << c.arrangement;
        EXPECT_EQ(dialog.WarningShown(), c.warning) << c.arrangement;
        // Arrangements 2 and 3 are the seated ones. For them the two labels speak of a K5 distance
        // correction, for the others of a K6 position correction.
        const bool seated = c.arrangement >= 2;
        EXPECT_EQ(
            dialog.Text(1121),
            QString::fromUtf8(seated ? "K5-Avst\u00e5ndskorrektion: H\u00f6gsta niv\u00e5 (dB)"
                                     : "K6-Positionskorrektion: R\u00e4tt position (dB)"));
        EXPECT_EQ(dialog.Text(1122),
                  QString::fromUtf8(seated ? "K5-Avst\u00e5ndskorrektion: Mixplats (dB)"
                                           : "K6-Positionskorrektion: M\u00e4tposition (dB)"));
    }
}

TEST_F(SpInfoDialog, OpensWithTheStoredChoicesAndSigma2AtOne)
{
    SpInfoParams& params = info.guidelineParams.spInfo;
    params.arrangementType = 3;
    params.k1 = -2.5;  // " Personburen mik. ljud fran 1 riktning (-2.5dB)"
    // This is the stand's Sigma 1 next to a body-worn K1, a pair that a user's choice would not
    // leave in place. Opening must show it as stored.
    params.sigma1 = 0.5;
    // The stored 0.3 is deliberately not what the dialog shows: the field opens at 1.0.
    params.sigma2 = 0.3;
    params.audienceAgeClass = 1;
    params.k3Position1 = 95.5;
    CSPINFO2007Dlg dialog(settings, info);
    EXPECT_EQ(dialog.List(1105)->currentIndex(), 3);
    EXPECT_EQ(dialog.List(1103)->currentIndex(), 1);
    EXPECT_EQ(dialog.List(1108)->currentIndex(), 0);  // opening couples nothing
    EXPECT_EQ(dialog.List(1115)->currentIndex(), 1);
    EXPECT_EQ(dialog.Field(1111)->TextField()->text(), QStringLiteral("1.0"));
    EXPECT_EQ(dialog.Field(1104)->TextField()->text(), QStringLiteral("95.5"));
    EXPECT_EQ(dialog.Text(1142), QStringLiteral("Norvex mKestrel s4711"));
    EXPECT_EQ(dialog.Text(1141), QStringLiteral("1"));
    EXPECT_EQ(dialog.List(1108)->itemText(0),
              QString::fromUtf8(" Frist\u00e5ende mikrofon (0.5dB)"));

    // The expectations concern what a dialog shows on opening, so a second one is built from the
    // changed record. With an unknown class the first Sigma 1 item reads 0.75 dB instead of 0.5
    // dB.
    settings.micClass[0] = 0;
    SetFixedText(settings.deviceDescription[0], "");
    CSPINFO2007Dlg unknown(settings, info);
    EXPECT_EQ(unknown.Text(1142), QStringLiteral("<Ingen vald>"));
    EXPECT_EQ(unknown.Text(1141), QString::fromUtf8("<Ok\u00e4nt>"));
    EXPECT_EQ(unknown.List(1108)->itemText(0),
              QString::fromUtf8(" Frist\u00e5ende mikrofon (0.75dB)"));
}

TEST_F(SpInfoDialog, OkStoresTheDescriptionAndWhatFollowsFromIt)
{
    CSPINFO2007Dlg dialog(settings, info);
    Choose(dialog.List(1105), 1);  // moving audience, outdoors
    Choose(dialog.List(1103), 1);  // K1 -2.5, brings Sigma 1 item 1 (1.2 dB)
    Choose(dialog.List(1115), 2);
    Type(dialog.Field(1104), "96");
    Type(dialog.Field(1110), "90");  // d = 6: K3 -1.5
    Type(dialog.Field(1106), "100");
    Type(dialog.Field(1107), "97");  // K5 3
    Type(dialog.Field(1111), "0.4");
    dialog.Store(settings, info);

    const SpInfoParams& params = info.guidelineParams.spInfo;
    EXPECT_EQ(params.arrangementType, 1);
    EXPECT_DOUBLE_EQ(params.k1, -2.5);
    EXPECT_DOUBLE_EQ(params.sigma1, 1.2);
    EXPECT_DOUBLE_EQ(params.sigma2, 0.4);
    EXPECT_EQ(params.audienceAgeClass, 2);
    EXPECT_DOUBLE_EQ(params.k3Position1, 96.0);
    EXPECT_DOUBLE_EQ(params.k3Position2, 90.0);
    EXPECT_DOUBLE_EQ(params.referenceLevel, 100.0);
    EXPECT_DOUBLE_EQ(params.measuredLevel, 97.0);
    // Worked out, this is 2 * sqrt(0.3 + 1.44 + 0.4) = 2.93, so the stored limits are about 107.07
    // and 87.07. They are stored unrounded, although the dialog displays whole decibels.
    const double mo = 2.0 * std::sqrt(3.0 / 10.0 + 1.2 * 1.2 + 0.4);
    EXPECT_DOUBLE_EQ(settings.measurementUncertainty, mo);
    EXPECT_DOUBLE_EQ(settings.lmaxWarningLevel, 110.0 - mo);
    EXPECT_DOUBLE_EQ(settings.leqWarningLevel, 90.0 - mo);
    // K3 belongs to the Leq correction alone: -2.5 + 3.0 - 1.5 = -1.0, while the level correction
    // stops at 0.5.
    EXPECT_DOUBLE_EQ(settings.leqCorrection, -2.5 + 3.0 - 1.5);
    EXPECT_DOUBLE_EQ(settings.levelCorrection, -2.5 + 3.0);
}

// --- Microphone calibration --------------------------------------------------------------

// The requirement is the user's to set and clear: the box shows what is stored and stores what is
// ticked.
TEST(MicCalibrationRequirement, BoxShowsAndStoresTheRequirement)
{
    // Both directions are tried: a stored 0 is ticked and must become 1, and a stored 1 is cleared
    // and must become 0.
    for (const std::uint8_t stored : {std::uint8_t{0}, std::uint8_t{1}}) {
        SettingsRecord record = MakeDefaultSettingsRecord();
        record.micCalibrationRequired = stored;
        test::RecordingSink sink;
        CSPLLog dialog(record, sink);
        QCheckBox* box = nullptr;
        // The box is found by its visible text, so a change of wording in the dialog has to be
        // repeated here. The assertion after the loop stops the test before a null pointer would
        // be used.
        for (QCheckBox* check : dialog.findChildren<QCheckBox*>()) {
            if (check->text() == QStringLiteral("Require mic calibration before/after log.")) {
                box = check;
            }
        }
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isEnabled());
        EXPECT_EQ(box->isChecked(), stored != 0);
        box->setChecked(stored == 0);
        dialog.accept();
        // The result is read from the dialog's own record, which holds the new value after accept.
        EXPECT_EQ(dialog.Record().micCalibrationRequired, stored == 0 ? 1 : 0);
    }
}

}  // namespace
}  // namespace quorvant
