// A log under each guideline made through the window as a user makes it: the guideline is set up
// on the Log Information page, the log is started through Start Logging on the simulated device
// and stopped, and the real quorvant-cli reads the guideline's settings back from the file.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "DemoDeviceFixture.h"
#include "RecordingSink.h"
#include "TypeIntoField.h"
#include "WhenShown.h"
#include "app/dialogs/CStartLogDlg.h"
#include "app/guidelines/CBritishGuide.h"
#include "app/guidelines/CBritishIndustrial.h"
#include "app/guidelines/CSPINFO2007Dlg.h"
#include "app/shell/CLogInfoFrame.h"
#include "app/shell/CLogPage.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CMeterToolbar.h"
#include "display/CHoverToggleButton.h"
#include "display/GFloatSpinButton.h"
#include "display/GIntSpinButton.h"
#include "monitor/CMonitorEngine.h"

namespace quorvant {
namespace {

using test::Type;
using test::WhenShown;

// Every test starts with a running window on the simulated device and drives it through its
// widgets. The usual path is Choose, a handler that fills in the setup dialog, RecordLog, and then
// Info and Export, which read the finished file through the command line program in a separate
// process.
class GuidelineLogging : public test::DemoDeviceFixture {
protected:
    void SetUp() override { StartFrame(); }
    void TearDown() override
    {
        // Google Test calls TearDown even after a fatal failure in SetUp, so the window may not
        // exist here.
        if (frame) {
            frame->View().Shutdown();
        }
    }

    // This is separate from SetUp so that a test can start a second window in mid-test. It returns
    // void because the ASSERT macros need that; a failure leaves only this function, not its
    // caller.
    void StartFrame()
    {
        frame = std::make_unique<CMainFrame>(&sink);
        const SessionDeviceLink link = Link();
        frame->show();
        frame->Start(QString(), &link);
        // The engine is borrowed from the view. The pointer must be fetched again for each new
        // window, as the old one is of no use once its window has been destroyed.
        engine = frame->View().Engine();
        ASSERT_NE(engine, nullptr);
        // The short interval lets the three records that RecordLog waits for arrive well within
        // its 15 seconds.
        frame->View().Settings().Settings().logInterval = 1.0;
        // Waiting for two readings makes sure that the device is delivering before a test acts.
        // qWaitFor keeps the event loop running meanwhile.
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine->ReadingsProcessed() >= 2; }, 10000));
    }

    CLogInfoFrame& Page() { return frame->View().LogInfoPage(); }
    void Choose(std::int32_t guideline)
    {
        frame->View().Tabs().setCurrentIndex(CMainView::kLogInfoPage);
        // The entry is looked up by guideline id. findData gives -1 for an id that is not listed,
        // and that would clear the selection. Choosing alone stores nothing yet; Setup or Apply
        // does that.
        QComboBox* list = Page().GuidelineList();
        list->setCurrentIndex(list->findData(guideline));
    }

    // Starts a log through Start Logging, lets it record a few seconds and stops it.
    QString RecordLog(const QString& name)
    {
        const QString path = QDir(folder.path()).filePath(name);
        // The handler is registered before the click that opens the dialog. It runs later, so it
        // holds its own copy of the path.
        WhenShown<CStartLogDlg>([path](CStartLogDlg& dialog) {
            dialog.SetFileName(path);
            dialog.accept();
        });
        frame->MeterToolbar().StartButton()->click();
        // The log starts once the device has told its weighting.
        EXPECT_TRUE(QTest::qWaitFor([&] { return engine->Logging(); }, 10000))
            << (sink.errors.empty() ? "" : sink.errors.back());
        // These checks are EXPECT and not ASSERT because the function returns a value.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return frame->View().LogPage().Log().RecordCount() >= 3; }, 15000));
        // The stop question is asked during the click, so the answer must be set beforehand.
        sink.answer = true;  // "Do you want to stop the log operation?"
        frame->MeterToolbar().StopButton()->click();
        EXPECT_FALSE(engine->Logging());
        return path;
    }

    struct CliRun {
        int status = -1;
        QByteArray out;
    };
    static CliRun Cli(const QStringList& arguments)
    {
        // The arguments are passed as a list without a shell, so a path with spaces needs no
        // quoting. Only standard output is collected, and it is read after the program has ended.
        QProcess process;
        process.start(QStringLiteral(QUORVANT_CLI_PATH), arguments);
        process.waitForFinished(30000);
        return {process.exitCode(), process.readAllStandardOutput()};
    }
    static QJsonObject Info(const QString& path)
    {
        const CliRun run = Cli({QStringLiteral("info"), path, QStringLiteral("--json")});
        EXPECT_EQ(run.status, 0);
        // Output that is not valid JSON becomes an empty object, whose keys read as 0, false or an
        // empty string.
        return QJsonDocument::fromJson(run.out).object();
    }
    QByteArray Export(const QString& path, const QStringList& options = {})
    {
        // Each export overwrites the same file. It is opened without text mode, so the "\r\n" line
        // ends that the tests look for are kept.
        const QString out = QDir(folder.path()).filePath(QStringLiteral("export.txt"));
        const CliRun run = Cli(QStringList{QStringLiteral("export"), path, out} + options);
        EXPECT_EQ(run.status, 0);
        QFile file(out);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    // Members are destroyed in reverse order, so the window goes before the sink it points to and
    // before the folder its logs are in.
    QTemporaryDir folder;
    test::RecordingSink sink;
    std::unique_ptr<CMainFrame> frame;
    CMonitorEngine* engine = nullptr;
};

TEST_F(GuidelineLogging, BritishLogCarriesItsPeriodAndRollingLength)
{
    Choose(kGuidelineBritish);
    EXPECT_TRUE(Page().SetupButton()->isEnabled());
    // The flag proves that Apply really opened the setup dialog, as a handler that never runs
    // would report nothing itself.
    bool shown = false;
    WhenShown<CBritishGuide>([&shown](CBritishGuide& dialog) {
        shown = true;
        Type(dialog.PeriodMinutes(), "1");
        Type(dialog.RollingMinutes(), "2");
        test::SaveScreenshotIfAsked(dialog, "QUORVANT_BRITISH_SCREENSHOT");
        dialog.accept();
    });
    Page().ApplyButton()->click();  // the guideline is new: its setup runs first
    EXPECT_TRUE(shown);
    EXPECT_EQ(frame->View().CurrentInfo().guideline, kGuidelineBritish);
    // Restoring the page must bring back the applied guideline, which shows that the choice was
    // stored and not merely left in the list.
    Page().Restore();
    EXPECT_EQ(Page().ChosenGuideline(), kGuidelineBritish);
    const SettingsRecord& settings = frame->View().Settings().Settings();
    EXPECT_DOUBLE_EQ(settings.lcPeakWarningLevel, 140.0);
    EXPECT_DOUBLE_EQ(settings.leqWarningLevel, 107.0);

    const QString path = RecordLog(QStringLiteral("british.leq"));
    const QJsonObject info = Info(path);
    EXPECT_EQ(info[QStringLiteral("guideline")].toInt(), kGuidelineBritish);
    const QJsonObject british = info[QStringLiteral("guideline_settings")].toObject();
    // The file holds seconds: the 1 and 2 minutes typed above come back as 60 and 120.
    EXPECT_EQ(british[QStringLiteral("period_length")].toInt(), 60);
    EXPECT_EQ(british[QStringLiteral("rolling_length")].toInt(), 120);
    EXPECT_EQ(info[QStringLiteral("weighting")].toInt(), 0);  // British logs are A-weighted
    EXPECT_FALSE(info[QStringLiteral("slow")].toBool());

    const QByteArray text = Export(path, {QStringLiteral("--tab")});
    EXPECT_TRUE(text.contains("National Standard/Guideline:\tBritish\r\n"))
        << text.left(600).constData();
    // The column title follows the chosen period, so 60 s must read as 1m.
    EXPECT_TRUE(text.contains("\tPeriod LAeq 1m\t"));
    EXPECT_TRUE(text.endsWith(";END\r\n"));
}

TEST_F(GuidelineLogging, BritishIndustrialLogRecordsTheChosenOctaveBands)
{
    Choose(kGuidelineBritishIndustrial);
    WhenShown<CBritishIndustrial>([](CBritishIndustrial& dialog) {
        dialog.PeriodList()->setCurrentIndex(dialog.PeriodList()->findData(60));
        // An unconfirmed record opens with bands 2 and 3 ticked, so every box is set to leave only
        // the two wanted ones.
        for (int band = 1; band <= 10; ++band) {
            dialog.BandBox(band)->setChecked(band == 1 || band == 6);  // 31.5 Hz and 1 kHz
        }
        test::SaveScreenshotIfAsked(dialog, "QUORVANT_INDUSTRIAL_SCREENSHOT");
        dialog.accept();
    });
    Page().ApplyButton()->click();
    EXPECT_EQ(frame->View().CurrentInfo().guideline, kGuidelineBritishIndustrial);

    const QString path = RecordLog(QStringLiteral("industrial.leq"));
    const QJsonObject info = Info(path);
    EXPECT_EQ(info[QStringLiteral("guideline")].toInt(), kGuidelineBritishIndustrial);
    EXPECT_TRUE(info[QStringLiteral("octave")].toBool());
    const QJsonObject industrial = info[QStringLiteral("guideline_settings")].toObject();
    EXPECT_EQ(industrial[QStringLiteral("period_length")].toInt(), 60);
    EXPECT_TRUE(industrial[QStringLiteral("octave_logging")].toBool());
    // The bands come back as labels, not numbers. The comparison includes their order, from the
    // lowest band up.
    EXPECT_EQ(industrial[QStringLiteral("bands")].toArray(),
              QJsonArray({QStringLiteral("31.5Hz"), QStringLiteral("1kHz")}));

    const QByteArray text = Export(path);
    EXPECT_TRUE(text.contains("British Industrial\r\n"));
    // The columns are grouped by measure first and by band second. Bands that were not ticked
    // would break this run of titles.
    EXPECT_TRUE(
        text.contains(" Session Leq@31.5Hz Session Leq@1kHz Period Leq@31.5Hz Period Leq@1kHz"))
        << text.constData();
    EXPECT_TRUE(text.contains("dB@31.5Hz\r\n"));
    EXPECT_TRUE(text.contains("dB@1kHz\r\n"));
}

TEST_F(GuidelineLogging, SpInfoLogCarriesTheArrangementAndItsCorrections)
{
    Choose(kGuidelineSpInfo);
    EXPECT_EQ(Page().LabelText(1128), QStringLiteral("Arrangemang"));
    WhenShown<CSPINFO2007Dlg>([](CSPINFO2007Dlg& dialog) {
        dialog.List(1105)->setCurrentIndex(1);  // moving audience, outdoors
        dialog.List(1103)->setCurrentIndex(1);  // K1 -2.5
        Type(dialog.Field(1104), "96");
        Type(dialog.Field(1110), "90");  // K3 -1.5
        Type(dialog.Field(1106), "100");
        Type(dialog.Field(1107), "97");  // K5 3
        test::SaveScreenshotIfAsked(dialog, "QUORVANT_SPINFO_SCREENSHOT");
        dialog.accept();
    });
    // Here the setup runs from its own button, and accepting it already makes the guideline
    // current. The later Apply finds nothing new to set up, so no second handler is needed.
    Page().SetupButton()->click();
    EXPECT_EQ(frame->View().CurrentInfo().guideline, kGuidelineSpInfo);
    Page().EventField()->setText(QStringLiteral("Stadsfest"));
    Page().ApplyButton()->click();  // the setup is done: the fields are stored

    const QString path = RecordLog(QStringLiteral("spinfo.leq"));
    const QJsonObject info = Info(path);
    EXPECT_EQ(info[QStringLiteral("guideline")].toInt(), kGuidelineSpInfo);
    EXPECT_EQ(info[QStringLiteral("event")].toString(), QStringLiteral("Stadsfest"));
    // K1 + K5 + K3 is -2.5 + 3 - 1.5 = -1.0. The level correction leaves K3 out and is -2.5 + 3 =
    // 0.5.
    EXPECT_DOUBLE_EQ(info[QStringLiteral("leq_correction")].toDouble(), -1.0);
    EXPECT_DOUBLE_EQ(info[QStringLiteral("level_correction")].toDouble(), 0.5);
    const QJsonObject spInfo = info[QStringLiteral("guideline_settings")].toObject();
    EXPECT_EQ(spInfo[QStringLiteral("arrangement")].toInt(), 1);
    EXPECT_DOUBLE_EQ(spInfo[QStringLiteral("k1")].toDouble(), -2.5);
    EXPECT_DOUBLE_EQ(spInfo[QStringLiteral("reference_level")].toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(spInfo[QStringLiteral("measured_level")].toDouble(), 97.0);

    const QByteArray text = Export(path);
    // These are regular expressions: " +" stands for one or more padding spaces and is not a plus
    // sign, so " +-2\\.5" matches -2.5 however far it is indented.
    for (const char* line :
         {"Mikrofon K1: +-2\\.5 dB\r\n", "Vistelse K3: +-1\\.5 dB\r\n",
          "Position K5: +3\\.0 dB\r\n", "Tot\\. LAeq korrektion: +-1\\.0 dB\r\n"}) {
        EXPECT_TRUE(
            QString::fromLatin1(text).contains(QRegularExpression(QString::fromLatin1(line))))
            << line << "\n"
            << text.constData();
    }
    EXPECT_TRUE(text.endsWith(";SLUT\r\n"));
}

// The weather state of a log reads the same on the page while it runs and once it is loaded, and
// "Include Weather Data" outlives the program.
TEST_F(GuidelineLogging, WeatherStateFollowsTheLogAndIncludeWeatherPersists)
{
    EXPECT_TRUE(frame->View().State().includeWeather);  // on by default
    const QString path = QDir(folder.path()).filePath(QStringLiteral("weather.leq"));
    // RecordLog is not used here because the weather box has to be checked while the log is still
    // running.
    WhenShown<CStartLogDlg>([path](CStartLogDlg& dialog) {
        dialog.SetFileName(path);
        dialog.accept();
    });
    frame->MeterToolbar().StartButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->Logging(); }, 10000));
    EXPECT_TRUE(Page().WeatherBox()->isChecked());
    EXPECT_FALSE(Page().WeatherBox()->isEnabled());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return frame->View().LogPage().Log().RecordCount() >= 2; }, 15000));
    sink.answer = true;
    frame->MeterToolbar().StopButton()->click();
    // The stopped log stays loaded, so the box goes on showing that log's state and remains
    // locked.
    ASSERT_TRUE(frame->View().LogPage().HasLoadedRecords());
    EXPECT_TRUE(Page().WeatherBox()->isChecked());
    EXPECT_FALSE(Page().WeatherBox()->isEnabled());

    QAction* include = frame->Action(kCmdIncludeWeather);
    ASSERT_TRUE(include->isEnabled());
    // The command switches the option from on to off, and both the view's state and the settings
    // must follow.
    include->trigger();
    EXPECT_FALSE(frame->View().State().includeWeather);
    EXPECT_EQ(frame->View().Settings().Settings().exportWeather, 0);

    // The first window is shut down and destroyed completely before the second starts, so the
    // option can only have come from what was saved.
    frame->View().Shutdown();
    frame.reset();
    StartFrame();
    EXPECT_FALSE(frame->View().State().includeWeather);
    EXPECT_FALSE(frame->Action(kCmdIncludeWeather)->isChecked());
}

}  // namespace
}  // namespace quorvant
