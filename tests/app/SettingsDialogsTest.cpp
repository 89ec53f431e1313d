// The Level Meter & Log, Change Correction, Start Logging and Stop Logging dialogs.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <functional>

#include "RecordingSink.h"
#include "TypeIntoField.h"
#include "app/dialogs/CChangeCorrection.h"
#include "app/dialogs/CLevelMeterChange.h"
#include "app/dialogs/CSPLLog.h"
#include "app/dialogs/CStartLogDlg.h"
#include "app/dialogs/CStopLogDlg.h"
#include "app/dialogs/ReadingRates.h"
#include "core/FixedText.h"
#include "display/GFloatSpinButton.h"
#include "display/GIntSpinButton.h"
#include "leq/LiveLogTypes.h"

namespace quorvant {
namespace {

using test::Type;

// Joins whole copies of the text, so a letter of two bytes repeated 32 times gives 64 bytes. Zero
// or fewer times gives an empty string.
std::string Repeated(const std::string& text, int times)
{
    std::string all;
    for (int i = 0; i < times; ++i) {
        all += text;
    }
    return all;
}

// Gives each test a fresh default record with known warning levels and uncertainty, so the values
// expected after coupling and subtraction can be worked out by hand.
class LevelMeterAndLog : public testing::Test {
protected:
    LevelMeterAndLog()
    {
        record = MakeDefaultSettingsRecord();
        record.lmaxWarningLevel = 120.0;
        record.lcPeakWarningLevel = 135.0;
        record.leqWarningLevel = 100.0;
        record.measurementUncertainty = 2.0;
    }
    SettingsRecord record;
    test::RecordingSink sink;
};

TEST_F(LevelMeterAndLog, WarningLevelsAndCorrectionsAreCoupled)
{
    CSPLLog dialog(record, sink);
    // The fixture starts with Lmax at 120 and LCpeak at 135. Typing 140 passes 135, so LCpeak must
    // follow to keep Lmax from lying above it.
    Type(dialog.Field(1039), "140");  // Lmax warning above the LCpeak warning raises it
    EXPECT_DOUBLE_EQ(dialog.Field(1062)->GetValue(), 140.0);
    Type(dialog.Field(1062), "130");  // LCpeak below Lmax lowers Lmax
    EXPECT_DOUBLE_EQ(dialog.Field(1039)->GetValue(), 130.0);
    // The decimal comma is typed on purpose: the field must read "-1,5" as -1.5.
    Type(dialog.Field(1041), "-1,5");  // a new Leq correction is copied to L/Lmax
    EXPECT_DOUBLE_EQ(dialog.Field(1043)->GetValue(), -1.5);

    // Takes the uncertainty of 2.0 off all three warning levels: Lmax and LCpeak go from 130 to
    // 128, and Leq from 100 to 98. The corrections are not warning levels and stay as they are.
    dialog.SubtractUncertainty();
    EXPECT_DOUBLE_EQ(dialog.Field(1039)->GetValue(), 128.0);
    EXPECT_DOUBLE_EQ(dialog.Field(1037)->GetValue(), 98.0);
    EXPECT_DOUBLE_EQ(dialog.Field(1062)->GetValue(), 128.0);

    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.Record().lmaxWarningLevel, 128.0);
    // The level correction was not typed; it reached the record through the copy made from the Leq
    // field.
    EXPECT_DOUBLE_EQ(dialog.Record().levelCorrection, -1.5);
}

TEST_F(LevelMeterAndLog, PasswordChecksKeepTheDialogOpen)
{
    // One attempt: the two password entries and the error expected, where an empty message means
    // the dialog closes and stores the password.
    struct Case {
        const char* first;
        const char* second;
        const char* message;  // empty: accepted
    };
    const std::string twoByteLetters31 = Repeated("\u00e4", 31);  // 62 bytes: fits
    // 32 letters are well below 63 characters, so this case shows that the limit counts UTF-8
    // bytes and not letters.
    const std::string twoByteLetters32 = Repeated("\u00e4", 32);  // 64 bytes: cannot be kept
    const std::string twoByteLetters40 = Repeated("\u00e4", 40);
    const char* const tooLong =
        "The password is too long!\n\nIt may have at most 63 characters, fewer when it has "
        "letters such as \u00e5, \u00e4 or \u00f6 (these count twice).";
    // The first case has two equal but empty passwords and must get the length message. The umlaut
    // and Chinese cases check that text outside ASCII passes and is stored unchanged.
    const Case cases[] = {
        {"", "", "You must enter a password with at least 4 characters!"},
        {"abc", "abc", "You must enter a password with at least 4 characters!"},
        {"abcd", "abce", "Both passwords must be the same!"},
        {"abcd", "abcd", ""},
        {"S\u00e4kerStra\u00dfe", "S\u00e4kerStra\u00dfe", ""},
        {"\u9759\u5bc6\u7801\u5b57", "\u9759\u5bc6\u7801\u5b57", ""},
        {twoByteLetters31.c_str(), twoByteLetters31.c_str(), ""},
        {twoByteLetters32.c_str(), twoByteLetters32.c_str(), tooLong},
        {twoByteLetters40.c_str(), twoByteLetters40.c_str(), tooLong},
    };
    for (const Case& c : cases) {
        // A new dialog for each case keeps the fields and the result of the previous one from
        // carrying over. The sink is shared, so its errors are cleared before each accept.
        CSPLLog dialog(record, sink);
        dialog.PasswordRequired()->setChecked(true);
        dialog.PasswordField(0)->setText(QString::fromUtf8(c.first));
        dialog.PasswordField(1)->setText(QString::fromUtf8(c.second));
        sink.errors.clear();
        dialog.accept();
        if (*c.message == '\0') {
            EXPECT_TRUE(sink.errors.empty()) << c.first;
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            // The stored bytes must equal the UTF-8 text that was entered, so nothing was cut off
            // or converted on the way into the fixed-size field.
            EXPECT_EQ(GetFixedText(dialog.Record().stopPassword), c.first);
            EXPECT_EQ(dialog.Record().stopPasswordRequired, 1);
        } else {
            ASSERT_EQ(sink.errors.size(), 1u) << c.first;
            EXPECT_EQ(sink.errors[0], c.message);
            // A dialog that has not been accepted has another result code, so this shows that
            // accept() returned without closing it.
            EXPECT_NE(dialog.result(), QDialog::Accepted);
        }
    }
}

// Opens the dialog on a record that already requires a password, then drops the requirement. Both
// the flag and the stored text must go, so that no old password stays behind in the record.
TEST_F(LevelMeterAndLog, PasswordIsClearedWhenNoLongerRequired)
{
    SetFixedText(record.stopPassword, "secret");
    record.stopPasswordRequired = 1;
    CSPLLog dialog(record, sink);
    EXPECT_TRUE(dialog.PasswordField(0)->isEnabled());
    dialog.PasswordRequired()->setChecked(false);
    EXPECT_FALSE(dialog.PasswordField(0)->isEnabled());
    dialog.accept();
    EXPECT_EQ(GetFixedText(dialog.Record().stopPassword), "");
    EXPECT_EQ(dialog.Record().stopPasswordRequired, 0);
}

// A running log as the settings change sees it: only the correction change it is asked for.
class CorrectionRequests : public ILiveLog {
public:
    bool StartLiveLog(const LiveLogStart&) override { return false; }
    bool AppendLiveRecord(const LiveRecordValues&) override { return false; }
    bool AppendLiveRecord(const LiveRecordValues&, const LiveBandValues&) override { return false; }
    bool RealignRecord(std::uint32_t) override { return false; }
    bool StopLiveLog(double) override { return false; }
    void RequestCorrectionChange(double leq, double level) override
    {
        // Keeps each request as a pair, Leq first and level second, so a test can check both the
        // number of requests and their values.
        requests.push_back({leq, level});
    }
    bool GetLiveLeqs(double&, double&) const override { return false; }
    bool IsLive() const override { return true; }
    std::int32_t CurrentGuideline() const override { return 0; }
    bool CurrentOctaveLogging() const override { return false; }
    std::vector<std::pair<double, double>> requests;
};

// OK takes the dialog's fields only: what changed elsewhere while it was open stays. A log that
// started meanwhile keeps its interval, and new corrections go to it as a correction change.
TEST_F(LevelMeterAndLog, OkTakesOnlyTheDialogsFields)
{
    for (const bool logRuns : {false, true}) {
        // Each pass works on its own copy, because the change is written into the settings and
        // would otherwise carry over from the first pass to the second.
        SettingsRecord settings = record;
        settings.logInterval = 1.0;
        settings.readingRateMs = 1000;
        CSPLLog dialog(settings, sink);
        Type(dialog.Field(1037), "90");
        // The Leq correction is copied to the level correction, so this one entry sets both to
        // 2.0. That is why the request expected below is the pair 2.0 and 2.0.
        Type(dialog.Field(1041), "2");
        dialog.findChild<QComboBox*>()->setCurrentIndex(1);  // 10 seconds
        dialog.accept();
        // Meanwhile a threshold start named its numbered file and switched itself on.
        SetFixedText(settings.currentLogFile, "thr(1).leq");
        // These two values change after the dialog took its copy of the settings. Writing back the
        // dialog's whole record would undo them, so they show whether single fields are taken
        // over.
        settings.autoStartOnThreshold = 1;

        CorrectionRequests log;
        // A null log stands for no log running. The dialog is already accepted at this point, and
        // this call brings its values into the settings.
        CLevelMeterChange(settings, logRuns ? &log : nullptr).Take(dialog);
        EXPECT_EQ(GetFixedText(settings.currentLogFile), "thr(1).leq");
        EXPECT_EQ(settings.autoStartOnThreshold, 1);
        EXPECT_DOUBLE_EQ(settings.leqWarningLevel, 90.0);
        if (logRuns) {
            EXPECT_DOUBLE_EQ(settings.logInterval, 1.0);
            // While a log runs, the new correction does not go straight into the settings. It is
            // handed to the log as a single request, and the interval of 10 seconds chosen in the
            // dialog is not taken.
            EXPECT_DOUBLE_EQ(settings.leqCorrection, record.leqCorrection);
            ASSERT_EQ(log.requests.size(), 1u);
            EXPECT_EQ(log.requests[0], std::make_pair(2.0, 2.0));
        } else {
            EXPECT_DOUBLE_EQ(settings.logInterval, 10.0);
            EXPECT_DOUBLE_EQ(settings.leqCorrection, 2.0);
            // Half of the new 10 second interval is 5000 ms, so the reading rate of 1000 ms still
            // fits and is kept.
            EXPECT_EQ(settings.readingRateMs, 1000u);
        }
    }
}

// The rate is in milliseconds and the interval in seconds. For 1.0 s the bound is 500 ms, so 1000
// is lowered to 500, while a rate of exactly 500 stays. For 10.0 s the bound is 5000 ms and 1000
// passes.
TEST(ReadingRate, SlowerThanHalfTheLogIntervalBecomes500Ms)
{
    EXPECT_EQ(ReadingRateForInterval(1000, 1.0), 500u);
    EXPECT_EQ(ReadingRateForInterval(1000, 10.0), 1000u);
    EXPECT_EQ(ReadingRateForInterval(500, 1.0), 500u);
}

TEST(ChangeCorrection, LeqCorrectionIsCopiedAndUncertaintyUnchanged)
{
    CChangeCorrection dialog(0.0, 0.0, 1.5);
    Type(dialog.LeqField(), "2.5");
    EXPECT_DOUBLE_EQ(dialog.LevelField()->GetValue(), 2.5);
    // The copy goes one way: a level correction typed afterwards leaves the Leq correction at 2.5.
    // The order matters, as a later Leq entry would overwrite the level again.
    Type(dialog.LevelField(), "1");
    dialog.accept();
    EXPECT_DOUBLE_EQ(dialog.LeqCorrection(), 2.5);
    EXPECT_DOUBLE_EQ(dialog.LevelCorrection(), 1.0);
    EXPECT_DOUBLE_EQ(dialog.Uncertainty(), 1.5);
}

TEST(StopLogging, OnlyTheExactPasswordStops)
{
    test::RecordingSink sink;
    CStopLogDlg dialog(QStringLiteral("Secret"), sink);
    // Differs from the password in the case of one letter only, which must be enough to refuse it.
    dialog.PasswordField()->setText(QStringLiteral("secret"));
    dialog.accept();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0], "Wrong password!");
    // The same dialog is used again, so a wrong attempt must leave it usable for another try.
    dialog.PasswordField()->setText(QStringLiteral("Secret"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// Holds the settings and the log information that the dialog works on. The context keeps pointers
// to these members, so they must outlive any dialog built from it.
class StartLogging : public testing::Test {
protected:
    StartLogging()
    {
        settings = MakeDefaultSettingsRecord();
        context.settings = &settings;
        context.info = &info;
        // Counts the calls of the hook, which lets a test tell whether Apply got as far as
        // storing.
        context.beforeStore = [this] { ++beforeStoreCalls; };
    }
    SettingsRecord settings;
    LogInfoRecord info{};
    StartLogContext context;
    test::RecordingSink sink;
    int beforeStoreCalls = 0;
};

TEST_F(StartLogging, SchedulerAndThresholdStartExcludeEachOther)
{
    CStartLogDlg dialog(context, sink);
    QCheckBox* scheduler = dialog.Check(1147);
    QCheckBox* threshold = dialog.Check(1216);
    QCheckBox* stopTime = dialog.Check(1206);
    QCheckBox* autoStart = dialog.Check(1203);
    // The start time belongs to the scheduler and stays disabled until that is checked.
    EXPECT_FALSE(dialog.StartTime()->isEnabled());
    threshold->setChecked(true);
    EXPECT_TRUE(dialog.Threshold()->isEnabled());
    // Checking the scheduler has to undo the threshold start completely: its box is cleared and
    // its level field is disabled again.
    scheduler->setChecked(true);
    EXPECT_FALSE(threshold->isChecked());
    EXPECT_FALSE(dialog.Threshold()->isEnabled());
    EXPECT_TRUE(dialog.StartTime()->isEnabled());
    EXPECT_TRUE(stopTime->isEnabled());
    stopTime->setChecked(true);
    EXPECT_TRUE(dialog.StopTime()->isEnabled());
    autoStart->setChecked(true);  // a log started at start-up has no stop time
    EXPECT_FALSE(stopTime->isChecked());
    EXPECT_FALSE(stopTime->isEnabled());
    // The exclusion works in the other direction too: the threshold start now clears the
    // scheduler.
    threshold->setChecked(true);
    EXPECT_FALSE(scheduler->isChecked());
}

TEST_F(StartLogging, ShortScheduleMovesTheStopAndLowersTheRestartHours)
{
    CStartLogDlg dialog(context, sink);
    // Starts from 24 hours so that the lowering by the short schedule can be seen.
    dialog.RestartHours()->SetValue(24);
    dialog.Check(1147)->setChecked(true);
    dialog.Check(1206)->setChecked(true);
    dialog.StartTime()->setTime(QTime(10, 0, 0));
    dialog.StopTime()->setTime(QTime(10, 0, 30));  // 30 s: too short
    // The 30 seconds are stretched to one minute by moving the stop and not the start, which gives
    // 10:01:00.
    EXPECT_EQ(dialog.StopTime()->time(), QTime(10, 1, 0));
    // One minute holds no full hour, yet the value stops at 1 and does not fall to 0.
    EXPECT_EQ(dialog.RestartHours()->GetValue(), 1);
    dialog.StopTime()->setTime(QTime(9, 0, 0));  // over midnight: 23 h
    // A stop earlier than the start counts as the next day: 9:00 minus 10:00 is -1 hour, and 24
    // hours added give 23, or 82800 seconds.
    EXPECT_EQ(CStartLogDlg::DurationSeconds(QTime(10, 0, 0), QTime(9, 0, 0)), 23 * 3600);
}

// The restart hours never exceed the duration of a stop time in force: any change of the
// scheduler, the stop time or a picker that leaves one in force brings them down to it.
TEST_F(StartLogging, RestartHoursFollowEveryScheduleChange)
{
    CStartLogDlg dialog(context, sink);
    dialog.RestartHours()->SetValue(24);
    dialog.Check(1147)->setChecked(true);
    EXPECT_EQ(dialog.RestartHours()->GetValue(), 24);  // no stop time: nothing to keep within
    dialog.StartTime()->setTime(QTime(10, 0, 0));
    dialog.StopTime()->setTime(QTime(15, 0, 0));
    dialog.Check(1206)->setChecked(true);
    // From 10:00 to 15:00 is 5 hours, so the 24 comes down to 5 once the stop time is in force.
    EXPECT_EQ(dialog.RestartHours()->GetValue(), 5);
    // The cases build on each other and must keep their order: every second one of the first four
    // restores what the one before switched off. Moving the start to 11:00 then leaves 4 hours
    // until 15:00, and moving the stop to 14:00 leaves 3.
    const struct {
        const char* change;
        std::function<void()> act;
        int hours;
    } cases[] = {
        {"scheduler off", [&] { dialog.Check(1147)->setChecked(false); }, 24},
        {"scheduler on", [&] { dialog.Check(1147)->setChecked(true); }, 5},
        {"stop time off", [&] { dialog.Check(1206)->setChecked(false); }, 24},
        {"stop time on", [&] { dialog.Check(1206)->setChecked(true); }, 5},
        {"start picker", [&] { dialog.StartTime()->setTime(QTime(11, 0, 0)); }, 4},
        {"stop picker", [&] { dialog.StopTime()->setTime(QTime(14, 0, 0)); }, 3},
    };
    for (const auto& c : cases) {
        // Back to 24 before each change, so a lower value afterwards must come from that change.
        // Setting the value directly does not lower it, or the cases that switch something off
        // could not end at 24.
        dialog.RestartHours()->SetValue(24);
        c.act();
        EXPECT_EQ(dialog.RestartHours()->GetValue(), c.hours) << c.change;
    }
    dialog.RestartHours()->SetValue(2);  // within the duration: left alone
    // From 11:00 to 15:00 is 4 hours. The limit only lowers the value, so 2 is not raised to fill
    // the longer schedule.
    dialog.StopTime()->setTime(QTime(15, 0, 0));
    EXPECT_EQ(dialog.RestartHours()->GetValue(), 2);
}

// The Filename field takes a typed name; it is checked as a chosen one is and gets the log
// extension when typed without one.
TEST_F(StartLogging, TypedFileNameIsTakenAndChecked)
{
    // A real folder is needed because the folder of a typed name must exist for the name to be
    // accepted.
    QTemporaryDir folder;
    CStartLogDlg dialog(context, sink);
    // The extension is recognised in either case, so "hall.LEQ" keeps its spelling and gets no
    // second one. A relative name, a folder and a file in a missing folder are all refused.
    const struct {
        QString typed;
        QString stored;  // empty: refused as an invalid path
    } cases[] = {
        {folder.filePath(QStringLiteral("Mätning")),
         folder.filePath(QStringLiteral("Mätning.leq"))},
        {folder.filePath(QStringLiteral("hall.LEQ")), folder.filePath(QStringLiteral("hall.LEQ"))},
        {QStringLiteral("relative.leq"), QString()},
        {folder.path(), QString()},  // a folder, not a file
        {folder.filePath(QStringLiteral("missing/run.leq")), QString()},
    };
    for (const auto& c : cases) {
        sink.errors.clear();
        // An accepted case leaves its stored name in the field, which has to go before the next
        // name is typed.
        dialog.FileNameField()->clear();
        test::TypeText(dialog.FileNameField(), c.typed);
        if (c.stored.isEmpty()) {
            EXPECT_FALSE(dialog.Apply()) << c.typed.toStdString();
            ASSERT_EQ(sink.errors.size(), 1u) << c.typed.toStdString();
            EXPECT_EQ(sink.errors[0],
                      "The selected filename path is invalid!\n\nPlease change it.");
            // A refused name is also removed from the field.
            EXPECT_TRUE(dialog.FileNameField()->text().isEmpty());
            continue;
        }
        EXPECT_TRUE(dialog.Apply()) << c.typed.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.typed.toStdString();
        // The field itself must show the completed name, so the user sees the file that will be
        // written.
        EXPECT_EQ(dialog.FileNameField()->text(), c.stored);
    }
    dialog.FileNameField()->clear();
    test::TypeText(dialog.FileNameField(), folder.filePath(QStringLiteral("typed")));
    ASSERT_TRUE(dialog.Apply());
    // The extension must reach the settings as well as the field: the base name and the current
    // log file both hold the completed path.
    const std::string stored = folder.filePath(QStringLiteral("typed.leq")).toStdString();
    EXPECT_EQ(GetFixedText(settings.logBaseName), stored);
    EXPECT_EQ(GetFixedText(settings.currentLogFile), stored);
}

TEST_F(StartLogging, FileNameMustBeGivenAndItsFolderMustExist)
{
    CStartLogDlg dialog(context, sink);
    EXPECT_FALSE(dialog.Apply());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0], "You must select a filename!");
    dialog.SetFileName(QStringLiteral("/nonexistent-folder/x/run.leq"));
    EXPECT_FALSE(dialog.Apply());
    // The sink still holds the error of the first attempt, so the newest one is read from the end.
    EXPECT_EQ(sink.errors.back(), "The selected filename path is invalid!\n\nPlease change it.");
    EXPECT_TRUE(dialog.FileNameField()->text().isEmpty());
    // Both refusals came before the hook, so nothing has been announced as about to be stored. The
    // successful Apply below calls it exactly once.
    EXPECT_EQ(beforeStoreCalls, 0);

    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("run.leq"));
    dialog.SetFileName(path);
    dialog.Check(1176)->setChecked(true);
    EXPECT_TRUE(dialog.Apply());
    EXPECT_EQ(beforeStoreCalls, 1);
    EXPECT_EQ(GetFixedText(settings.logBaseName), path.toStdString());
    EXPECT_EQ(GetFixedText(settings.currentLogFile), path.toStdString());
    // Tests a single bit, because the field holds several flags together.
    EXPECT_NE(settings.nameAndStartupFlags & kFlagAppendEvent, 0u);
}

TEST_F(StartLogging, TemperatureIsShownInTheChosenUnitAndStoredInCelsius)
{
    info.startTemperature = 20.0;
    context.fahrenheit = true;
    QTemporaryDir folder;
    CStartLogDlg dialog(context, sink);
    dialog.SetFileName(QDir(folder.path()).filePath(QStringLiteral("t.leq")));
    EXPECT_TRUE(dialog.Fahrenheit());
    EXPECT_TRUE(dialog.Apply());
    // 20 degrees Celsius is 68 Fahrenheit, and (68 - 32) / 1.8 gives 20 again. The tolerance
    // allows for rounding on the way through the field, but a value stored as 68 without
    // conversion would fail.
    EXPECT_NEAR(info.startTemperature, 20.0, 0.06);
}

}  // namespace
}  // namespace quorvant
