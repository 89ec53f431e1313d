// The calibration dialog and the log that requires it, against the real simulator's calibrator.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "RecordingSink.h"
#include "SimProcess.h"
#include "WhenShown.h"
#include "app/dialogs/CMicrophoneCalibrator.h"
#include "app/dialogs/CStartLogDlg.h"
#include "app/shell/CLogPage.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CMainView.h"
#include "app/shell/CMeterToolbar.h"
#include "core/FixedText.h"
#include "device/CNorvexKestrel.h"
#include "display/CHoverToggleButton.h"
#include "display/GFloatSpinButton.h"
#include "leq/CLeqData.h"
#include "leq/LogHeader.h"
#include "monitor/CMonitorEngine.h"
#include "settings/CMicCalDatabase.h"
#include "settings/SettingsRecord.h"

namespace quorvant {
namespace {

using test::kLoopback;
using test::kTestCommunity;
using test::WhenShown;

// Runs the microphone calibration against a simulated device and checks what it leaves behind: the
// field offset in the device, the factor in the database and settings, and the messages in the
// sink. StartDevice comes first, since it starts the simulator and fills the context that
// RunCalibration works from. Run then prepares the button presses and opens the dialog, and
// DeviceOffset reads the result back over a separate connection. The last test drives the main
// window instead, which calibrates before and after a log.
const std::vector<std::string> kWorkedExample = {"--calibrator", "94@1000",        "--mic-error",
                                                 "-0.8",         "--field-offset", "0.4"};

// The context points at the settings and database held here, so a test can look at both after the
// dialog has closed.
class CalibrationDialog : public ::testing::Test {
protected:
    // Puts the settings back to their defaults on each call, so a test that loops over devices
    // starts every round alike; the database is left as it is. The fixed clock makes the stored
    // time of change predictable.
    void StartDevice(const std::vector<std::string>& args)
    {
        ASSERT_TRUE(sim.Start(args));
        settings = MakeDefaultSettingsRecord();
        settings.deviceAddress[0] = kLoopback;
        context.settings = &settings;
        context.link = {kTestCommunity, sim.Port()};
        context.database = &database;
        context.now = [] { return 1741780000u; };
    }
    // The field calibration as the device holds it, read with a client of the test's own.
    double DeviceOffset()
    {
        CNorvexKestrel device({kTestCommunity, sim.Port()});
        // Starts at a value that no test expects, so a failed read cannot pass for a real offset.
        double offset = -99.0;
        EXPECT_TRUE(device.Open(kLoopback, kDeviceTimeoutMs, kDeviceRetries, true));
        EXPECT_TRUE(device.ReadFieldCalibrationValue(offset));
        return offset;
    }
    // Opens the dialog, sets the calibrator's level, calibrates and presses OK (or Cancel).
    bool Run(double level, bool pressOk = true)
    {
        // The handler has to be set up before RunCalibration, which returns only when the dialog
        // is finished.
        WhenShown<CMicrophoneCalibrator>([level, pressOk](CMicrophoneCalibrator& dialog) {
            // OK stays locked until a calibration has been tried. Qt ignores click() on a disabled
            // button, so the order of the clicks matters.
            EXPECT_FALSE(dialog.OkButton()->isEnabled());
            dialog.LevelField()->SetValue(level);
            dialog.CalibrateButton()->click();
            if (pressOk) {
                dialog.OkButton()->click();
            } else {
                dialog.reject();
            }
        });
        return CMicrophoneCalibrator::RunCalibration(context, sink, nullptr, record);
    }

    // Declared before the database, whose initializer builds its path from this folder.
    QTemporaryDir folder;
    test::SimProcess sim;
    SettingsRecord settings{};
    test::RecordingSink sink;
    CMicCalDatabase database{QDir(folder.path()).filePath(QStringLiteral("Microphones.db")), {}};
    CalibrationContext context;
    DeviceIdentity record;
};

TEST_F(CalibrationDialog, WorkedExampleWritesTheOffsetAndRemembersTheFactor)
{
    StartDevice(kWorkedExample);
    ASSERT_TRUE(Run(94.0));
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front();
    ASSERT_EQ(sink.notes.size(), 1u);
    EXPECT_EQ(sink.notes[0], "Place the microphone in the calibrator, then press OK.");
    // The microphone reads 0.8 dB low, so the offset must become 0.8. It replaces the 0.4 held
    // before and is not added to it.
    EXPECT_DOUBLE_EQ(DeviceOffset(), 0.8);
    // The device's record is read after the write, for the caller to take without asking again.
    EXPECT_TRUE(record.known);
    EXPECT_TRUE(record.fieldCalibrationRead);
    EXPECT_DOUBLE_EQ(record.fieldCalibration, 0.8);
    EXPECT_GT(record.facts.effectiveSensitivity, 0.0);
    EXPECT_EQ(GetFixedText(settings.deviceDescription[0]), "Norvex m4189 sM2504117");
    // A reading 0.8 dB low corresponds to a factor of 10^(-0.8/20) = 0.912.
    EXPECT_NEAR(settings.micSensitivity[0], 0.912, 0.0005);
    EXPECT_EQ(settings.micClass[0], 1);
    // The database is on disk at once, not only when the program ends.
    CMicCalDatabase reread(database.Path(), {});
    // This local is the database entry and hides the fixture's device record for the rest of the
    // test.
    const auto record = reread.Lookup("Norvex m4189 sM2504117");
    ASSERT_TRUE(record.has_value());
    EXPECT_NEAR(record->factor, 0.912, 0.0005);
    EXPECT_EQ(record->micClass, 1u);
    EXPECT_EQ(record->changedAt, 1741780000u);
}

TEST_F(CalibrationDialog, RefusedCalibrationsChangeNothing)
{
    struct Case {
        const char* what;
        std::vector<std::string> device;
        double level;
        const char* message;
    };
    // In the first case the dialog is told 107 while the calibrator gives 94, which makes the 13
    // dB. In the second both say 139, so the overload is the reason for the refusal and not a
    // mismatch of levels.
    const Case cases[] = {
        {"13 dB off", kWorkedExample, 107.0,
         "The sound level was out of range, please check your settings and/or equipment!"},
        {"overload",
         {"--calibrator", "139", "--field-offset", "0.4"},
         139.0,
         "The input was overloaded, please check your hardware!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The sink lasts through the whole loop; without this the second case would count the
        // first one's message too.
        sink.errors.clear();
        StartDevice(c.device);
        // OK after a refusal stores the unchanged factor, never the refused one; Cancel nothing.
        EXPECT_FALSE(Run(c.level, false));
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(sink.errors[0], c.message);
        EXPECT_DOUBLE_EQ(DeviceOffset(), 0.4);
        // Nothing was stored, so not even an empty database file may appear.
        EXPECT_FALSE(QFile::exists(database.Path()));
        sim.Stop();
    }
}

TEST_F(CalibrationDialog, RefusedOffsetIsReportedAndTheFactorStillKept)
{
    // The simulator refuses writes here, so the device stays at 0.4 while the factor 0.912 still
    // goes to disk. The caller is told of success, and the failure shows only as a message naming
    // the value the device holds.
    StartDevice(
        {"--calibrator", "94", "--mic-error", "-0.8", "--field-offset", "0.4", "--refuse-sets"});
    EXPECT_TRUE(Run(94.0));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0], "Failed to set the field calibration!\nThe device holds 0.4 dB.");
    EXPECT_DOUBLE_EQ(DeviceOffset(), 0.4);
    const auto record = CMicCalDatabase(database.Path(), {}).Lookup("Norvex m4189 sM2504117");
    ASSERT_TRUE(record.has_value());
    EXPECT_NEAR(record->factor, 0.912, 0.0005);
}

TEST_F(CalibrationDialog, AnOffsetTakenWhoseAnswerWasLostIsNoFailure)
{
    // The device takes the new offset but its answer never arrives. A missing answer must
    // therefore not be reported as a refusal: the device holds 0.8 and the sink stays empty.
    StartDevice({"--calibrator", "94", "--mic-error", "-0.8", "--field-offset", "0.4",
                 "--lose-set-answers"});
    EXPECT_TRUE(Run(94.0));
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_DOUBLE_EQ(DeviceOffset(), 0.8);
}

TEST_F(CalibrationDialog, ComparedCalibrationWarnsOfAChangedSensitivity)
{
    StartDevice(kWorkedExample);
    // Against this stored factor of 1.0 the new 0.912 is a change of 20*log10(0.912) = -0.8 dB,
    // beyond the 0.5 dB that is let pass without a warning.
    database.Store("Norvex m4189 sM2504117", 1.0, 1, "Jan 1 2025", 1735689600);
    context.compare = true;
    ASSERT_TRUE(Run(94.0));
    ASSERT_EQ(sink.warnings.size(), 1u);
    EXPECT_EQ(sink.warnings[0],
              "The new sensitivity differ more than 0.5dB, are you sure that the settings are "
              "right?");
    // Again on the calibrated device: the factor is the stored one, nothing to warn about.
    sink.warnings.clear();
    ASSERT_TRUE(Run(94.0));
    EXPECT_TRUE(sink.warnings.empty());
    EXPECT_DOUBLE_EQ(DeviceOffset(), 0.8);
}

TEST_F(CalibrationDialog, SilentDeviceIsReportedAndTheDialogDoesNotOpen)
{
    StartDevice(kWorkedExample);
    // The device is started first so that the context gets a port, then stopped so that nothing
    // answers on it.
    sim.Stop();
    // No handler is set up here, so a dialog that did open would have nobody to close it.
    EXPECT_FALSE(CMicrophoneCalibrator::RunCalibration(context, sink, nullptr, record));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors.back(), "Failed to connect to the Norvex device!");
}

TEST_F(CalibrationDialog, AFirmwareTooOldIsTheOnlyMessage)
{
    StartDevice({"--firmware", "2.01.9"});
    EXPECT_FALSE(CMicrophoneCalibrator::RunCalibration(context, sink, nullptr, record));
    // The count matters: a general message about a failed connection must not come on top of this
    // one.
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0],
              "Norvex device Firmware version 2.01.9 is not supported anymore!\n\nPlease contact "
              "Velmark.");
}

// A log that requires calibration: the dialog runs before it starts and after it stops, and the
// finished log carries the calibration into its header and information.
TEST_F(CalibrationDialog, LogRequiringCalibrationRunsTheDialogAndStarts)
{
    StartDevice(kWorkedExample);
    auto frame = std::make_unique<CMainFrame>(&sink);
    const SessionDeviceLink link{kLoopback, sim.Port(), kTestCommunity};
    frame->show();
    frame->Start(QString(), &link);
    CMonitorEngine* engine = frame->View().Engine();
    ASSERT_NE(engine, nullptr);
    // The window works from its own settings and not from the fixture's, so the log interval and
    // the calibration requirement are set on the live record.
    SettingsRecord& live = frame->View().Settings().Settings();
    live.logInterval = 1.0;
    live.micCalibrationRequired = 1;
    // Two readings show that the window is in contact with the device before the log is started.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->ReadingsProcessed() >= 2; }, 10000));
    const QString path = QDir(folder.path()).filePath(QStringLiteral("calibrated.leq"));
    // The handlers form a chain: the one for the calibrator is set up only after the start dialog
    // is accepted, because the calibration opens after it. The level is left as the dialog offers
    // it.
    WhenShown<CStartLogDlg>([path](CStartLogDlg& dialog) {
        dialog.SetFileName(path);
        dialog.accept();
        WhenShown<CMicrophoneCalibrator>([](CMicrophoneCalibrator& calibrator) {
            calibrator.CalibrateButton()->click();
            calibrator.OkButton()->click();
        });
    });
    frame->MeterToolbar().StartButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->Logging(); }, 10000))
        << (sink.errors.empty() ? "" : sink.errors.front());
    EXPECT_DOUBLE_EQ(DeviceOffset(), 0.8);
    // Waits for a first record, so that the finished log has something to report.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frame->View().State().pageHasRecords; }, 15000));

    // The offset is changed behind the program's back during the log; the calibration after
    // the log puts back what the microphone needs.
    CNorvexKestrel device({kTestCommunity, sim.Port()});
    ASSERT_TRUE(device.Open(kLoopback, kDeviceTimeoutMs, kDeviceRetries, true));
    // 0.5 differs from the 0.8 written at the start, so finding 0.8 after the stop proves that the
    // second calibration wrote it.
    ASSERT_TRUE(device.WriteFieldCalibrationValue(0.5));
    device.Close();
    // Stopping a log asks for confirmation, so the answer must be in place before the button is
    // clicked.
    sink.answer = true;
    WhenShown<CMicrophoneCalibrator>([](CMicrophoneCalibrator& calibrator) {
        calibrator.CalibrateButton()->click();
        calibrator.OkButton()->click();
    });
    frame->MeterToolbar().StopButton()->click();
    // Checked without waiting, because the second calibration and the end of the log both happen
    // before click() returns.
    EXPECT_FALSE(engine->Logging());
    EXPECT_DOUBLE_EQ(DeviceOffset(), 0.8);
    const LogHeader& header = frame->View().LogPage().Log().Header();
    // Both values must be above zero, or the logarithm of their ratio below would mean nothing.
    ASSERT_GT(header.sensitivityStart, 0.0);
    ASSERT_GT(header.sensitivityStop, 0.0);
    // Both ends carry the device's sensitivity after their calibration: no drift between them.
    EXPECT_NEAR(20.0 * std::log10(header.sensitivityStart / header.sensitivityStop), 0.0, 1e-6);
    // The field calibration just made is the log's calibration date.
    EXPECT_NEAR(double(frame->View().LogPage().Log().LogInfo().micCalibrationDate),
                double(std::time(nullptr)), 120.0);
    // The report of the finished log says so.
    const QString exported = QDir(folder.path()).filePath(QStringLiteral("calibrated.txt"));
    ASSERT_TRUE(frame->View().ExportTo(exported, false));
    QFile text(exported);
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    const QString report = QString::fromLatin1(text.readAll());
    EXPECT_TRUE(
        report.contains(QRegularExpression(QStringLiteral("Mic Sens Difference:\\s+0.00 dB"))))
        << report.left(1500).toStdString();
    // Only the year is compared by value; the month and day just need the right form.
    const QString year = QString::number(QDate::currentDate().year());
    EXPECT_TRUE(report.contains(
        QRegularExpression(QStringLiteral("Mic Calibration Date:\\s+\\w+ \\d+ ") + year)))
        << report.left(1500).toStdString();
    frame->View().Shutdown();
}

}  // namespace
}  // namespace quorvant
