#pragma once

// A remote-view server over a real live log on disk, for the tests that talk to it through
// loopback sockets.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "leq/CLiveLog.h"
#include "remote/CRemoteServer.h"
#include "remote/IRemoteSource.h"

namespace quorvant::remote {

class FixedEnvironment : public ILiveLogEnvironment {
public:
    LiveLogSettings Settings() const override { return {}; }
    DeviceFacts CachedDeviceFacts() const override { return {}; }
    std::string DeviceDescription() const override { return "test meter"; }
    std::optional<MicrophoneEntry> FindMicrophone(const std::string&) const override
    {
        return std::nullopt;
    }
    std::int64_t Now() const override { return std::time(nullptr); }
};

// The log as the server sees it, with the newest reading the test sets.
class LogSource : public IRemoteSource {
public:
    explicit LogSource(const CLiveLog& log) : log_(log) {}
    RemoteLive Live() const override { return live; }
    const CLiveLog& Log() const override { return log_; }
    RemoteLive live;

private:
    const CLiveLog& log_;
};

// Turns this thread's event loop until `done` or `ms` have passed; what `done` says last.
inline bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return done();
}

// A live log started in a temporary folder; records at times 1, 2, 3... whose levels vary a
// little, so that a record sent twice or out of order shows. The server is started by the test,
// once it has set its options.
class LiveLogServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        LiveLogStart start;
        start.path = folder_.filePath(QStringLiteral("run.leq")).toStdString();
        ASSERT_TRUE(log_.StartLiveLog(start));
        options_.stallMs = 2000;
    }
    void StartServer()
    {
        QString error;
        ASSERT_TRUE(server_.Start(options_, error)) << error.toStdString();
    }
    void AppendRecords(int count)
    {
        for (int i = 0; i < count; ++i) {
            LiveRecordValues values;
            values.time = ++time_;
            values.minLevel = 60.0 + (time_ % 7);
            values.maxLevel = 80.0 + (time_ % 5);
            values.level = 70.0 + (time_ % 3) * 0.1;
            values.sessionLeq = 72.5;
            values.peak = 101.25;
            values.intervalLeq = 71.0;
            values.duration = 1.0;
            ASSERT_TRUE(log_.AppendLiveRecord(values));
        }
    }

    QTemporaryDir folder_;
    FixedEnvironment environment_;
    CLiveLog log_{environment_};
    LogSource source_{log_};
    RemoteOptions options_;
    CRemoteServer server_{source_};
    std::uint32_t time_ = 0;
};

}  // namespace quorvant::remote
