#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ChildProgram.h"
#include "SimProcess.h"
#include "leq/CLeqData.h"

namespace quorvant::bench {

// What a headless monitor logged against a simulated device over a link with faults.
struct LinkOutcome {
    bool exitedOk = false;
    bool loaded = false;
    std::size_t records = 0;
    double lastTime = 0.0;
    int zeroLevels = 0;  // records with a minimum or level of 0 dB: made of readings that never came
    double longestRecord = 0.0;
    int backwards = 0;
    double roundTripsPerReading = -1.0;
};

// One run: kestrel-sim with `deviceArgs`, `quorvant-cli monitor` at 250 ms readings and 1-s
// intervals for `seconds`. Start() starts both, Finish() waits for the monitor, stops the device
// and reads the log, so that several runs can share the same minute.
class LinkRun {
public:
    LinkRun(std::vector<std::string> deviceArgs, long seconds)
        : deviceArgs_(std::move(deviceArgs)), seconds_(seconds)
    {
    }

    bool Start()
    {
        sim_.KeepReport();
        if (!sim_.Start(deviceArgs_)) {
            return false;
        }
        log_ = (std::filesystem::temp_directory_path() /
                ("quorvant-link-" + std::to_string(getpid()) + "-" + std::to_string(sim_.Port()) +
                 ".leq"))
                   .string();
        monitor_ = StartProgram({QUORVANT_CLI_PATH, "monitor", "--device", sim_.Peer(),
                                 "--community", test::kTestCommunity, "--out", log_, "--rate",
                                 "250", "--interval", "1", "--duration", std::to_string(seconds_),
                                 "--quiet"});
        return monitor_ > 0;
    }

    pid_t Monitor() const { return monitor_; }

    LinkOutcome Finish()
    {
        LinkOutcome outcome;
        int status = 0;
        waitpid(monitor_, &status, 0);
        outcome.exitedOk = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        sim_.Stop();
        outcome.roundTripsPerReading = sim_.RoundTripsPerReading();
        CLeqData data;
        bool noData = false;
        outcome.loaded = data.Load(log_, noData);
        std::filesystem::remove(log_);
        const auto& records = data.Records();
        outcome.records = records.size();
        outcome.lastTime = records.empty() ? 0.0 : records.back().time;
        for (std::size_t i = 0; i < records.size(); ++i) {
            const auto& r = records[i];
            outcome.zeroLevels += r.minLevel <= 0.0f || r.level <= 0.0f ? 1 : 0;
            outcome.longestRecord = std::max(outcome.longestRecord, double(r.duration));
            if (i > 0) {
                outcome.backwards += r.time <= records[i - 1].time ? 1 : 0;
            }
        }
        startTime_ = outcome.loaded ? data.Header().startTime : 0.0;
        return outcome;
    }

    double StartTime() const { return startTime_; }

private:
    std::vector<std::string> deviceArgs_;
    long seconds_;
    test::SimProcess sim_;
    std::string log_;
    pid_t monitor_ = -1;
    double startTime_ = 0.0;
};

}  // namespace quorvant::bench
