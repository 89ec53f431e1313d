#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <thread>

#include "SimProcess.h"
#include "device/CNorvexKestrel.h"
#include "device/qt/CKestrelAsyncReader.h"

namespace quorvant {
namespace {

using test::kLoopback;
using test::kTestCommunity;

class AsyncReader : public ::testing::Test {
protected:
    void StartDevice(const std::vector<std::string>& args, int timeoutMs, int retries)
    {
        ASSERT_TRUE(sim_.Start(args));
        kestrel_ =
            std::make_unique<CNorvexKestrel>(DeviceLinkSettings{kTestCommunity, sim_.Port()});
        ASSERT_TRUE(kestrel_->Open(kLoopback, timeoutMs, retries, true));
        reader_ = std::make_unique<CKestrelAsyncReader>(*kestrel_);
    }
    // Runs the event loop until the poll reports or `limitMs` passes; counts the ticks of a
    // 10 ms timer meanwhile, to show the loop never stalled.
    bool RunUntilDone(int limitMs)
    {
        QEventLoop loop;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, &loop, [this] { ++ticks_; });
        ticker.start(10);
        QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
        doneHook_ = [&loop] { loop.quit(); };
        loop.exec();
        doneHook_ = nullptr;
        return calls_ > 0;
    }
    CKestrelAsyncReader::Done Recorder()
    {
        return [this](const LevelPollResult& result) {
            ++calls_;
            result_ = result;
            if (doneHook_) {
                doneHook_();
            }
        };
    }

    int argc_ = 0;
    QCoreApplication app_{argc_, nullptr};
    test::SimProcess sim_;
    std::unique_ptr<CNorvexKestrel> kestrel_;
    std::unique_ptr<CKestrelAsyncReader> reader_;
    std::function<void()> doneHook_;
    LevelPollResult result_;
    int calls_ = 0;
    int ticks_ = 0;
};

TEST_F(AsyncReader, DeliversLevelsAndBandsOnTheEventLoop)
{
    StartDevice({"--octave", "--scenario", "street"}, kDeviceTimeoutMs, kDeviceRetries);
    ASSERT_TRUE(reader_->Start(true, OctaveGroups{true, false, true}, Recorder()));
    EXPECT_TRUE(reader_->IsPending());
    ASSERT_TRUE(RunUntilDone(3000));
    EXPECT_EQ(calls_, 1);
    ASSERT_TRUE(result_.ok);
    EXPECT_GT(result_.levels.fast, 30.0);
    EXPECT_GT(result_.levels.fastMax, 30.0);
    EXPECT_TRUE(result_.withBands);
    EXPECT_GT(result_.bands.At(kGroupFast, 4), 10.0);
    EXPECT_DOUBLE_EQ(result_.bands.At(kGroupSlow, 4), 0.0);
    // The client stays usable synchronously from the same thread afterwards.
    EXPECT_EQ(kestrel_->ReadWeighting(true), 1);
}

// Over a slow link a reading is on its way while the next goes out: the readings arrive one
// reading period apart, not one round trip apart, each in one request.
TEST_F(AsyncReader, ReadingsOverASlowLinkOverlapInOneRequestEach)
{
    sim_.KeepReport();
    StartDevice({"--delay", "400"}, kDeviceTimeoutMs, kDeviceRetries);
    constexpr int kReadings = 6;
    QElapsedTimer clock;
    clock.start();
    int started = 0;
    int okCount = 0;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (started < kReadings &&
            reader_->Start(false, std::nullopt, [&](const LevelPollResult& r) {
                okCount += r.ok ? 1 : 0;
                if (++calls_ == kReadings) {
                    loop.quit();
                }
            })) {
            ++started;
        }
    });
    tick.start(100);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(okCount, kReadings);
    // One after the other they would take 6 x 400 ms.
    EXPECT_LT(clock.elapsed(), 1600);
    EXPECT_TRUE(reader_->CanStart());
    kestrel_->Close();
    ASSERT_EQ(sim_.Stop(), 0);
    EXPECT_DOUBLE_EQ(sim_.RoundTripsPerReading(), 1.0);
}

// An agent that takes one object per request gets the reading's objects one by one, and only
// one such reading is out at a time.
TEST_F(AsyncReader, AgentRefusingSeveralObjectsIsAskedOneAtATime)
{
    StartDevice({"--single-binding", "--octave", "--scenario", "street"}, kDeviceTimeoutMs,
                kDeviceRetries);
    for (int poll = 0; poll < 2; ++poll) {
        calls_ = 0;
        ASSERT_TRUE(reader_->Start(true, OctaveGroups{false, true, true}, Recorder()));
        EXPECT_EQ(reader_->CanStart(), poll == 0) << "refusal not yet known on the first";
        ASSERT_TRUE(RunUntilDone(3000));
        ASSERT_TRUE(result_.ok) << poll;
        EXPECT_GT(result_.levels.slow, 30.0);
        EXPECT_GT(result_.bands.At(kGroupSlow, 4), 10.0);
        EXPECT_GT(result_.bands.At(kGroupLeq, 4), 10.0);
        EXPECT_DOUBLE_EQ(result_.bands.At(kGroupFast, 4), 0.0);
    }
}

TEST_F(AsyncReader, MutedDeviceFailsWhileTheLoopKeepsRunning)
{
    StartDevice({"--mute-after", "0.3"}, 200, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(reader_->Start(false, std::nullopt, Recorder()));
    ASSERT_TRUE(RunUntilDone(3000));
    EXPECT_FALSE(result_.ok);
    // One GET of 2 x 200 ms, its retry the same: about 0.8 s, never the whole limit.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_GT(ticks_, 20);
    EXPECT_TRUE(kestrel_->IsOpen());
}

TEST_F(AsyncReader, CancelledPollNeverCallsBack)
{
    StartDevice({"--delay", "100"}, kDeviceTimeoutMs, kDeviceRetries);
    ASSERT_TRUE(reader_->Start(false, std::nullopt, Recorder()));
    reader_->Cancel();
    EXPECT_FALSE(reader_->IsPending());
    RunUntilDone(400);
    EXPECT_EQ(calls_, 0);
    // Once the dropped request has been answered, the next poll runs normally.
    ASSERT_TRUE(reader_->Start(false, std::nullopt, Recorder()));
    ASSERT_TRUE(RunUntilDone(3000));
    EXPECT_TRUE(result_.ok);
}

TEST_F(AsyncReader, ClosingTheClientDropsThePoll)
{
    StartDevice({"--delay", "100"}, kDeviceTimeoutMs, kDeviceRetries);
    ASSERT_TRUE(reader_->Start(false, std::nullopt, Recorder()));
    kestrel_->Close();
    EXPECT_FALSE(reader_->IsPending());
    RunUntilDone(300);
    EXPECT_EQ(calls_, 0);
    EXPECT_FALSE(reader_->Start(false, std::nullopt, Recorder()));
    // Reopened, the reader watches the new session.
    ASSERT_TRUE(kestrel_->Open(kLoopback, kDeviceTimeoutMs, kDeviceRetries, true));
    ASSERT_TRUE(reader_->Start(false, std::nullopt, Recorder()));
    ASSERT_TRUE(RunUntilDone(3000));
    EXPECT_TRUE(result_.ok);
}

}  // namespace
}  // namespace quorvant
