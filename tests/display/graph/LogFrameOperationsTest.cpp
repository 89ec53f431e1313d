/*
 * Checks the graph page's work apart from drawing: loading, resetting, exporting, passing on live
 * levels and turning log times into text. The tests run on the shared fixture and look at return
 * values, output arguments and callback counts instead of pixels. The fake log's live switch must
 * still be off while a test loads its records, since the page refuses to load during a session.
 */
#include <filesystem>

#include "LogFrameFixture.h"
#include "core/IMessageSink.h"

namespace quorvant::test {
namespace {

// Keeps the error texts, so a test can check both that the user was told and in which words.
// Questions are answered with no.
class RecordingSink : public IMessageSink {
public:
    void ShowError(const std::string& text) override { errors.push_back(text); }
    bool AskYesNo(const std::string&, Preset) override { return false; }
    std::vector<std::string> errors;
};

using LogFrameOperationsTest = LogFrameFixture;

TEST_F(LogFrameOperationsTest, LoadAndResetAreRefusedWhileLive)
{
    LoadRecords(SecondRecords(30));
    int repaints = 0;
    int refreshes = 0;
    frame.SetRepaintCallback([&] { ++repaints; });
    frame.SetLogInformationRefresh([&] { ++refreshes; });
    // Gives a refused Reset something to spoil: the zoom has to survive it, as do the 30 records.
    ASSERT_TRUE(frame.Zoom(5, 10));
    liveLog.live = true;
    bool noData = false;
    EXPECT_FALSE(frame.LoadLog(folder.Path("log.leq"), noData));
    EXPECT_FALSE(frame.Reset());
    EXPECT_EQ(log.RecordCount(), 30u);
    EXPECT_TRUE(frame.IsZoomed());
    EXPECT_EQ(refreshes, 0);

    liveLog.live = false;
    EXPECT_TRUE(frame.Reset());
    EXPECT_EQ(log.RecordCount(), 0u);
    EXPECT_FALSE(frame.IsZoomed());
    EXPECT_EQ(refreshes, 1);
    // A lower bound, so additional repaints do not fail the test.
    EXPECT_GE(repaints, 2);
}

TEST_F(LogFrameOperationsTest, FailedLoadReportsNoData)
{
    const std::string empty = folder.Path("empty.leq");
    ASSERT_TRUE(WriteLeqFile(empty, Header(kEvening), Info(0), std::vector<LogRecord>{}));
    bool noData = false;
    EXPECT_FALSE(frame.LoadLog(empty, noData));
    EXPECT_TRUE(noData);
    EXPECT_FALSE(frame.LoadLog(folder.Path("missing.leq"), noData));
    // noData is still true from the empty file, so this shows that a missing file clears it.
    EXPECT_FALSE(noData);
}

TEST_F(LogFrameOperationsTest, ExportWritesTheGuidelinesTextOrTellsTheUser)
{
    LoadRecords(SecondRecords(30), kGuidelineSpInfo);
    RecordingSink sink;
    frame.SetMessageSink(&sink);
    const std::string good = folder.Path("log.txt");
    EXPECT_TRUE(frame.ExportLog(good, false, 0, false));
    EXPECT_NE(ReadFile(good).find(";SLUT"), std::string::npos);
    EXPECT_TRUE(sink.errors.empty());

    const std::string bad = folder.Path("no/such/folder/log.txt");
    EXPECT_FALSE(frame.ExportLog(bad, false, 0, false));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0], "Failed to export the log!\n\nTip: Try to save on another drive.");
    EXPECT_FALSE(std::filesystem::exists(bad));
}

TEST_F(LogFrameOperationsTest, LiveLeqsComeFromTheLiveLog)
{
    double period = 0;
    double rolling = 0;
    EXPECT_FALSE(frame.GetLiveLeqs(period, rolling));
    liveLog.live = true;
    EXPECT_TRUE(frame.GetLiveLeqs(period, rolling));
    EXPECT_DOUBLE_EQ(rolling, 82.0);

    CLeqData other;
    CLogFrame withoutLive(other, lock);
    EXPECT_FALSE(withoutLive.GetLiveLeqs(period, rolling));
    // The outputs held 81 and 82 after the call above, so a page without a live log overwrites
    // both with -200 as well as returning false.
    EXPECT_DOUBLE_EQ(period, -200.0);
    EXPECT_DOUBLE_EQ(rolling, -200.0);
}

TEST_F(LogFrameOperationsTest, TimeZeroMeansTheStartOfWhatIsShown)
{
    LoadRecords(SecondRecords(600));
    EXPECT_EQ(frame.FormatLogDateTime(0, false, true, 3), "20:00:00");
    ASSERT_TRUE(frame.Zoom(100, 200));
    Render();  // the first visible record is at 89 s; shown rounded down to 85 s
    EXPECT_EQ(frame.FormatLogDateTime(0, false, true, 3), "20:01:25");
    // A nonzero time is taken as an absolute one and does not depend on the zoom: seven seconds
    // after the log's start.
    EXPECT_EQ(frame.FormatLogDateTime(kEvening + 7, false, true, 3), "20:00:07");
}

}  // namespace
}  // namespace quorvant::test
