// The window and a device that is dead, slow or too old: nothing on the window's thread waits
// for it, what the device reads find reaches the user once and on that thread, and the
// weighting shown is the one the device measures with.
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "DeadDeviceScenario.h"
#include "RecordingSink.h"
#include "SimProcess.h"
#include "WhenShown.h"
#include "app/dialogs/CStartLogDlg.h"
#include "app/guidelines/CBritishGuide.h"
#include "app/shell/CLogInfoFrame.h"
#include "app/shell/CLogPage.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CMeterToolbar.h"
#include "device/CNorvexKestrel.h"
#include "device/DeviceLinkSettings.h"
#include "leq/CLeqData.h"
#include "leq/CLiveLog.h"
#include "leq/LiveLogTypes.h"
#include "monitor/CMonitorEngine.h"

namespace quorvant {
namespace {

using test::WhenShown;

// Keeps the messages with the thread each was shown on.
class ThreadCheckingSink : public test::RecordingSink {
public:
    void ShowError(const std::string& text) override
    {
        offThread = offThread || QThread::currentThread() != qApp->thread();
        RecordingSink::ShowError(text);
    }
    bool offThread = false;
};

std::atomic<int> g_parentWarnings{0};
QtMessageHandler g_previousHandler = nullptr;

void CountParentWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QStringLiteral("Cannot set parent"))) {
        ++g_parentWarnings;
    }
    if (g_previousHandler != nullptr) {
        g_previousHandler(type, context, text);
    }
}

// The device's codes of the program's weightings A, C and Z.
int DeviceCodeOf(int weighting)
{
    return weighting == kWeightingC ? 2 : weighting == kWeightingZ ? 3 : 1;
}

SessionDeviceLink LinkTo(const test::SimProcess& sim)
{
    return {test::kLoopback, sim.Port(), test::kTestCommunity};
}

// The device's own weighting code, asked by a client of the test's own.
int DeviceWeighting(const test::SimProcess& sim)
{
    CNorvexKestrel device({test::kTestCommunity, sim.Port()});
    if (!device.Open(test::kLoopback, 1000, 3, true)) {
        return -1;
    }
    return device.ReadWeighting(true);
}

bool SetDeviceWeighting(const test::SimProcess& sim, int deviceCode)
{
    CNorvexKestrel device({test::kTestCommunity, sim.Port()});
    return device.Open(test::kLoopback, 1000, 3, true) && device.WriteWeighting(deviceCode);
}

TEST(DeviceOffUiThread, AFirmwareTooOldIsToldOnceOnTheWindowsThread)
{
    test::SimProcess sim;
    ASSERT_TRUE(sim.Start({"--firmware", "2.01.9"}));
    g_parentWarnings = 0;
    g_previousHandler = qInstallMessageHandler(CountParentWarnings);
    ThreadCheckingSink sink;
    {
        CMainFrame frame(&sink);
        frame.show();
        const SessionDeviceLink link = LinkTo(sim);
        frame.Start(QString(), &link);
        // The device is asked again every 10 s while the program waits for it: three times here.
        QTest::qWait(23000);
        frame.View().Shutdown();
    }
    qInstallMessageHandler(g_previousHandler);
    const std::string tooOld =
        "Norvex device Firmware version 2.01.9 is not supported anymore!\n\nPlease contact "
        "Velmark.";
    EXPECT_EQ(std::count(sink.errors.begin(), sink.errors.end(), tooOld), 1);
    EXPECT_FALSE(sink.offThread);
    EXPECT_EQ(g_parentWarnings.load(), 0);
}

TEST(DeviceOffUiThread, ADeadDeviceNeverStallsTheWindow)
{
    test::SimProcess sim;
    ASSERT_TRUE(sim.Start());
    sim.Stop();  // its port stays configured, and nothing answers there
    QTemporaryDir folder;
    test::RecordingSink sink;
    CMainFrame frame(&sink);
    const test::DeadDeviceRun run =
        test::DriveWindowOnDeadDevice(frame, sink, LinkTo(sim), folder.path(), 20);
    EXPECT_TRUE(run.waitShownWhileOpening);
    EXPECT_TRUE(run.logStarted);
    EXPECT_TRUE(run.logStopped);
    // Each exchange with the dead device waits 4 s; none of that may reach the window. The
    // bound leaves room for a loaded machine; the benchmark holds the real target.
    EXPECT_LT(run.longestStallMs, 500) << run.longestStallMs << " ms";
}

class WeightingAgreement : public ::testing::Test {
protected:
    void StartWindow(const std::vector<std::string>& simArgs)
    {
        ASSERT_TRUE(sim.Start(simArgs));
        frame = std::make_unique<CMainFrame>(&sink);
        frame->show();
        const SessionDeviceLink link = LinkTo(sim);
        frame->Start(QString(), &link);
        engine = frame->View().Engine();
        ASSERT_NE(engine, nullptr);
        frame->View().Settings().Settings().logInterval = 1.0;
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine->ReadingsProcessed() >= 2; }, 15000));
    }
    void TearDown() override
    {
        if (frame) {
            frame->View().Shutdown();
        }
    }
    int ShownWeighting() const
    {
        return frame->MeterToolbar().WeightingList()->currentData().toInt();
    }
    void ChooseGuideline(std::int32_t guideline)
    {
        frame->View().Tabs().setCurrentIndex(CMainView::kLogInfoPage);
        QComboBox* list = frame->View().LogInfoPage().GuidelineList();
        list->setCurrentIndex(list->findData(guideline));
    }
    // Starts a log through the dialog; true once it runs.
    bool StartLog(const QString& name)
    {
        const QString path = QDir(folder.path()).filePath(name);
        WhenShown<CStartLogDlg>([path](CStartLogDlg& dialog) {
            dialog.SetFileName(path);
            dialog.accept();
        });
        frame->MeterToolbar().StartButton()->click();
        return QTest::qWaitFor([&] { return engine->Logging(); }, 10000);
    }

    test::SimProcess sim;
    QTemporaryDir folder;
    test::RecordingSink sink;
    std::unique_ptr<CMainFrame> frame;
    CMonitorEngine* engine = nullptr;
};

TEST_F(WeightingAgreement, EveryChoiceInMasterModeIsTheDevicesAgainstASlowDevice)
{
    // Every answer 120 ms late at the fastest reading rate: a level poll is nearly always out
    // when a choice is made.
    StartWindow({"--delay", "120"});
    engine->SetSlaveMode(false);
    const WeightingCode choices[] = {kWeightingC, kWeightingZ, kWeightingA, kWeightingC,
                                     kWeightingA, kWeightingZ, kWeightingC, kWeightingZ,
                                     kWeightingA, kWeightingC};
    for (const WeightingCode choice : choices) {
        Q_EMIT frame->MeterToolbar().WeightingChosen(choice);
        // The window goes on meanwhile; the test's own client asks the device only afterwards,
        // since its requests would hold up the window's thread.
        QTest::qWait(2500);
        EXPECT_EQ(DeviceWeighting(sim), DeviceCodeOf(choice)) << "choice " << choice;
        EXPECT_EQ(engine->Weighting(), choice);
        EXPECT_EQ(ShownWeighting(), choice);
    }
}

TEST_F(WeightingAgreement, AChoiceTheDeviceRefusesIsNotShown)
{
    StartWindow({"--refuse-sets"});
    engine->SetSlaveMode(false);
    Q_EMIT frame->MeterToolbar().WeightingChosen(kWeightingC);
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine->Weighting() == kWeightingA; }, 5000));
    EXPECT_EQ(ShownWeighting(), kWeightingA);
    EXPECT_EQ(DeviceWeighting(sim), DeviceCodeOf(kWeightingA));
}

TEST_F(WeightingAgreement, SlaveModeLogsWithTheDevicesWeightingAndABritishLogNeedsA)
{
    StartWindow({});
    ASSERT_TRUE(engine->SlaveMode());
    ASSERT_EQ(engine->Weighting(), kWeightingA);
    // Changed at the device after reading started: the program has not been told.
    ASSERT_TRUE(SetDeviceWeighting(sim, DeviceCodeOf(kWeightingC)));

    WhenShown<CBritishGuide>([](CBritishGuide& dialog) { dialog.accept(); });
    ChooseGuideline(kGuidelineBritish);
    EXPECT_FALSE(StartLog(QStringLiteral("british.leq")));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors.back().rfind("The British guideline require that the weighting is set "
                                       "to A-weighting !",
                                       0),
              0u)
        << sink.errors.back();
    EXPECT_EQ(ShownWeighting(), kWeightingC);

    ChooseGuideline(kGuidelineGeneric);
    ASSERT_TRUE(StartLog(QStringLiteral("generic.leq")));
    EXPECT_EQ(frame->View().LogPage().Log().Header().weighting, kWeightingC);
    EXPECT_EQ(engine->Weighting(), kWeightingC);
    EXPECT_EQ(ShownWeighting(), kWeightingC);
}

}  // namespace
}  // namespace quorvant
