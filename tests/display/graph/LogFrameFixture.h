/*
 * Gives the graph page tests a real page to work on: records are written to a .leq file in a
 * temporary folder, loaded through the page's own LoadLog and drawn into an image whose pixels can
 * be counted. A fake live log carries one switch that tells the page whether a session is running.
 * PlotPixels uses the plot rectangle of the page's latest draw, so count an image before the page
 * is drawn with another layout.
 */
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "core/CMutex.h"
#include "display/graph/CLogFrame.h"
#include "leq/CLeqData.h"
#include "leq/CLeqFileWriter.h"
#include "leq/LiveLogTypes.h"

namespace quorvant::test {

// The live log as the page sees it: only whether a session writes into the log now.
class FakeLiveLog : public ILiveLog {
public:
    bool live = false;

    bool StartLiveLog(const LiveLogStart&) override { return false; }
    bool AppendLiveRecord(const LiveRecordValues&) override { return false; }
    bool AppendLiveRecord(const LiveRecordValues&, const LiveBandValues&) override { return false; }
    bool RealignRecord(std::uint32_t) override { return false; }
    bool StopLiveLog(double) override { return false; }
    void RequestCorrectionChange(double, double) override {}
    // Both levels are filled in even while live is false; the return value alone tells whether
    // they count.
    bool GetLiveLeqs(double& period, double& rolling) const override
    {
        period = 81.0;
        rolling = 82.0;
        return live;
    }
    bool IsLive() const override { return live; }
    std::int32_t CurrentGuideline() const override { return 0; }
    bool CurrentOctaveLogging() const override { return false; }
};

// A graph page on a real .leq file, rendered into an image.
class LogFrameFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 1000;
    static constexpr int kHeight = 600;

    // A given info wins over the guideline argument. Load before setting liveLog.live, because the
    // page refuses a load during a session.
    void LoadRecords(const std::vector<LogRecord>& records, std::int32_t guideline = 0,
                     const LogInfoRecord* info = nullptr)
    {
        const std::string path = folder.Path("log.leq");
        ASSERT_TRUE(WriteLeqFile(path, Header(kEvening), info ? *info : Info(guideline), records));
        bool noData = false;
        ASSERT_TRUE(frame.LoadLog(path, noData));
    }

    QImage Render(bool printing = false)
    {
        // QImage leaves new pixels uninitialised, so a pixel has a defined colour only once Draw
        // has painted it.
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        QPainter painter(&image);
        frame.Draw(painter, {0, 0, kWidth, kHeight}, printing, false);
        return image;
    }

    // Pixels of one colour inside the plot, frame excluded.
    int PlotPixels(const QImage& image, const QColor& colour) const
    {
        const PixelRect& p = frame.PlotRect();
        int count = 0;
        for (int y = p.top + 1; y < p.bottom; ++y) {
            for (int x = p.left + 1; x < p.right; ++x) {
                count += image.pixel(x, y) == colour.rgb() ? 1 : 0;
            }
        }
        return count;
    }

    TemporaryFolder folder;
    CLeqData log;
    CMutex lock;
    FakeLiveLog liveLog;
    // Built from references to the three members above, so it must stay declared after them:
    // members are constructed in order and destroyed in reverse.
    CLogFrame frame{log, lock, &liveLog};
};

inline const QColor kBoxYellow(255, 255, 128);
inline const QColor kMaxRed(220, 0, 0);
inline const QColor kMinCyan(0, 160, 160);
inline const QColor kArrowGrey(192, 192, 192);

}  // namespace quorvant::test
