/*
 * Stands in for the engine's surroundings: device, clock, timer, log, messages, windows and
 * prompts. The fakes share one pattern: public fields script the answers before a call, and
 * counters, vectors or last-value fields show afterwards what the engine did. Nothing here runs on
 * its own, so a test moves time and delivers readings through EngineRig, which owns the fakes
 * together with the engine built on them. Tests may change a fake's fields between readings, and
 * the next call sees the new value.
 */
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/IMessageSink.h"
#include "leq/CRemainingLEQ.h"
#include "leq/LiveLogTypes.h"
#include "leq/LogInfoRecord.h"
#include "monitor/CMonitorEngine.h"
#include "monitor/ILogPrompts.h"
#include "monitor/IMonitorClock.h"
#include "monitor/IMonitorDevice.h"
#include "monitor/IMonitorView.h"
#include "monitor/IReadingTimer.h"
#include "monitor/ISplWindow.h"
#include "monitor/IVUDlg.h"
#include "settings/SettingsRecord.h"

namespace quorvant::test {

// A device whose answers the test scripts. Polls answer at once unless the device is muted.
class FakeDevice : public IMonitorDevice {
public:
    bool Open(std::uint32_t) override
    {
        // Failed attempts count too, so opens can be above zero while open stays false.
        ++opens;
        open = answers;
        return open;
    }
    void Close() override
    {
        open = false;
        // A held poll is dropped without its callback being called.
        pending.reset();
    }
    bool IsOpen() const override { return open; }
    bool StartPoll(bool tenSecond, std::optional<OctaveGroups> bands, PollDone done) override
    {
        // One poll at a time: while a muted poll is held, a further StartPoll returns false and
        // leaves usedTenSecondLogger and askedBands as they were.
        if (!open || pending) {
            return false;
        }
        usedTenSecondLogger = tenSecond;
        askedBands = bands.has_value();
        // Muted, the poll is accepted but its callback is kept in pending. It stays there until
        // the test takes it or Close drops it; clearing muted alone does not answer it.
        if (muted) {
            pending = std::move(done);
            return true;
        }
        LevelPollResult result;
        result.ok = true;
        result.levels = next;
        result.withBands = bands.has_value();
        result.bands = nextBands;
        // The callback runs inside StartPoll, so the caller has handled the result before it sees
        // the return value of true.
        done(result);
        return true;
    }
    bool PollPending() const override { return pending.has_value(); }
    int ReadWeighting(bool) override
    {
        ++weightingReads;
        // Scripted answers are used up front to back before the steady value applies: with
        // weightingAnswers {2, 3} and weighting 1, four reads give 2, 3, 1, 1.
        if (!weightingAnswers.empty()) {
            const int answer = weightingAnswers.front();
            weightingAnswers.pop_front();
            return answer;
        }
        return weighting;
    }
    bool WriteWeighting(int code) override
    {
        writtenWeightings.push_back(code);
        // Later reads return the written code once weightingAnswers is empty, as if the device had
        // taken the setting. The code is stored even while the device is closed; only the return
        // value tells the difference.
        weighting = code;
        return open;
    }
    bool ResetMeasurements(bool) override
    {
        ++resets;
        return true;
    }
    double ReadTemperature() override { return temperature; }
    double ReadHumidity() override { return 55.0; }
    double ReadWindSpeed() override { return 3.0; }
    double ReadWindDirection() override { return 180.0; }
    bool ReadDeviceInfo(DeviceInfo& info) override
    {
        info.name = "Kestrel";
        info.serialNumber = "10234";
        info.micModel = "4189";
        info.micSerial = "2211";
        info.micClass = 1;
        // The weather flag is the one scripted part of the identity; the rest is fixed, so tests
        // can compare against these literals.
        info.weatherSensorsPresent = weather;
        return open;
    }
    bool ReadFieldCalibrationValue(double& value) override
    {
        value = 0.3;
        return open;
    }
    bool ReadMicCalibrationDate(std::time_t& date) override
    {
        date = 1234567890;
        return open;
    }
    bool ReadFieldCalibrationDate(std::time_t& date) override
    {
        date = 1234567000;
        return open;
    }
    bool ReadInputGain(double& gain) override
    {
        gain = 10.0;
        return open;
    }
    double EffectiveSensitivity() const override { return 0.05; }
    bool OctaveDataAvailable() const override { return octaves; }
    std::string Description() const override { return "Norvex Kestrel 10234"; }

    bool answers = true;
    bool open = false;
    bool muted = false;
    bool weather = false;
    bool octaves = false;
    int weighting = 1;
    std::deque<int> weightingAnswers;
    int weightingReads = 0;
    std::vector<int> writtenWeightings;
    int opens = 0;
    int resets = 0;
    double temperature = 21.5;
    bool usedTenSecondLogger = false;
    bool askedBands = false;
    LevelReading next;
    OctaveBandSet nextBands;
    // Holds a value only between a muted StartPoll and Close or the test's own reset, and
    // PollPending reports just that.
    std::optional<PollDone> pending;
};

class FakeClock : public IMonitorClock {
public:
    std::uint32_t Milliseconds() const override { return ms; }
    std::int64_t UtcNow() const override { return utc; }
    std::uint32_t ms = 5000;
    // EngineRig::Read advances ms but not this value, so a test that depends on the date or time
    // of day has to move it itself.
    std::int64_t utc = 1234137600;  // 2009-02-09 00:00:00 UTC
};

class FakeTimer : public IReadingTimer {
public:
    bool Start(int periodMs, std::function<void(int)> handler) override
    {
        period = periodMs;
        // The handler is kept even when works is false, but running then stays false.
        // EngineRig::Read calls the engine's tick directly and does not go through this handler.
        tick = std::move(handler);
        running = works;
        return works;
    }
    void Stop() override { running = false; }
    bool works = true;
    bool running = false;
    int period = 0;
    std::function<void(int)> tick;
};

// Records what the engine hands over; creates the log file so that names are numbered as on disk.
class FakeLiveLog : public ILiveLog {
public:
    bool StartLiveLog(const LiveLogStart& start) override
    {
        starts.push_back(start);
        // An empty path creates no file. Otherwise the file is created, or truncated if it exists,
        // and holds one byte; the temporary stream closes it at the end of the statement.
        if (!start.path.empty()) {
            std::ofstream(start.path).put('x');
        }
        // The start is recorded and the file created even when startWorks is false, so a test of a
        // failed start still finds both.
        live = startWorks;
        return live;
    }
    bool AppendLiveRecord(const LiveRecordValues& values) override
    {
        records.push_back(values);
        return true;
    }
    bool AppendLiveRecord(const LiveRecordValues& values, const LiveBandValues& bandValues) override
    {
        // A record with bands goes into both vectors. Indexes in records and bands match only if
        // every record came with bands: one plain record followed by one with bands leaves
        // records[1] paired with bands[0].
        records.push_back(values);
        bands.push_back(bandValues);
        return true;
    }
    bool RealignRecord(std::uint32_t step) override
    {
        realigns.push_back(step);
        return true;
    }
    bool FileInStep() const override { return inStep; }
    bool StopLiveLog(double sensitivity) override
    {
        ++stops;
        stopSensitivity = sensitivity;
        live = false;
        return true;
    }
    void RequestCorrectionChange(double, double) override {}
    bool GetLiveLeqs(double& period, double& rolling) const override
    {
        // Both outputs are set as well as returning false, so a caller that ignores the result
        // reads -200 and not an uninitialised value.
        period = rolling = -200.0;
        return false;
    }
    bool IsLive() const override { return live; }
    // Reads the record live through info, so a change to it shows at once. info must be set before
    // this call or CurrentOctaveLogging, since neither checks for null.
    std::int32_t CurrentGuideline() const override { return info->guideline; }
    bool CurrentOctaveLogging() const override
    {
        return info->guidelineParams.britishIndustrial.octaveLogging != 0;
    }

    // Not owned. EngineRig points it at its own logInfo, which must outlive any use of the log.
    const LogInfoRecord* info = nullptr;
    bool live = false;
    bool startWorks = true;
    bool inStep = true;
    std::vector<LiveLogStart> starts;
    std::vector<LiveRecordValues> records;
    std::vector<LiveBandValues> bands;
    std::vector<std::uint32_t> realigns;
    int stops = 0;
    double stopSensitivity = 0.0;
};

class RecordingMessages : public IMessageSink {
public:
    void ShowError(const std::string& text) override { errors.push_back(text); }
    bool AskYesNo(const std::string& question, Preset preset) override
    {
        questions.push_back(question);
        // Pushed together with the question, so presets[i] belongs to questions[i].
        presets.push_back(preset);
        return answerYes;
    }
    std::vector<std::string> errors;
    std::vector<std::string> questions;
    std::vector<Preset> presets;
    bool answerYes = true;
};

// One object plays three interfaces, which is why EngineRig passes view for three ports. Calls
// that carry state overwrite the last value, and repeated events are counted, so only the latest
// text, bars or values can be checked.
class RecordingView : public IMonitorView, public IVUDlg, public ISplWindow {
public:
    void ShowWeighting(int code) override { shownWeighting = code; }
    void SetElapsedText(const std::string& text) override { elapsed = text; }
    void SetLoggingState(bool on) override { loggingShown = on; }
    void ToggleStartFlash() override { ++flashes; }
    void UpdateTitles(const std::string& name) override { title = name; }
    void RefreshLogInformation() override {}
    void RefreshTabView() override {}
    void OfferStartTemperature(double) override {}
    bool WeatherWindowOpen() const override { return false; }
    void ShowWeather(double, double, double, double) override { ++weatherShown; }
    void OpenDeviceSetup() override { ++deviceSetups; }
    void SetLevels(double, double, double, double, bool, int) override { ++meterUpdates; }
    void SetBars(const MeterBars& bars) override { lastBars = bars; }
    void RequestRedraw() override {}
    void UpdateValues(const SplValues& values) override { lastSpl = values; }
    void SetDeviceIdentity(const std::string&, const std::string&) override {}
    void ShowAtStartup() override { ++splShownAtStartup; }

    // Starts at -1 so that a test can tell "nothing shown yet" from a shown code of 0.
    int shownWeighting = -1;
    int splShownAtStartup = 0;
    std::string elapsed;
    bool loggingShown = false;
    int flashes = 0;
    std::string title;
    int weatherShown = 0;
    int deviceSetups = 0;
    int meterUpdates = 0;
    MeterBars lastBars;
    SplValues lastSpl;
};

class ScriptedPrompts : public ILogPrompts {
public:
    bool RunStartLoggingDialog(SettingsRecord&, LogInfoRecord&) override
    {
        ++startDialogs;
        return startOk;
    }
    bool AskStopPassword(const std::string& password) override
    {
        askedPassword = password;
        return passwordOk;
    }
    bool RunMicCalibration(DeviceIdentity& record) override
    {
        ++calibrations;
        // The record is overwritten even when calibrationOk is false, so a test can check what the
        // engine does with it after a failed calibration.
        record = calibratedRecord;
        return calibrationOk;
    }
    bool LoadLog(const std::string& name, bool& noData) override
    {
        loaded = name;
        // Loading never reports an empty log here; loadOk decides only between success and
        // failure.
        noData = false;
        return loadOk;
    }
    bool startOk = true;
    bool passwordOk = true;
    bool calibrationOk = true;
    DeviceIdentity calibratedRecord;  // what the device says of itself after a calibration
    bool loadOk = true;
    int startDialogs = 0;
    int calibrations = 0;
    std::string askedPassword;
    std::string loaded;
};

// One engine on fakes, reading at `rateMs` with `interval` s log intervals, in a temporary folder.
struct EngineRig {
    explicit EngineRig(std::uint32_t rateMs = 250, double interval = 1.0,
                       IMailWakeHook* mail = nullptr);
    ~EngineRig();

    // One reading `stepMs` after the previous one.
    void Read(double level, std::uint32_t stepMs, double leq = -1.0);
    void ReadFor(double level, std::uint32_t seconds);
    void StartLog();
    std::string LogPath(const std::string& name) const { return (folder / name).string(); }

    std::filesystem::path folder;
    SettingsRecord settings = MakeDefaultSettingsRecord();
    // log.info holds the address of this member, so the rig has to stay where it was built. The
    // unique_ptr member rules out copying, and the declared destructor suppresses an implicit
    // move.
    LogInfoRecord logInfo{};
    FakeDevice device;
    FakeClock clock;
    FakeTimer timer;
    FakeLiveLog log;
    CRemainingLEQ remaining;
    RecordingMessages messages;
    RecordingView view;
    ScriptedPrompts prompts;
    // Declared last because it works on the members above, which are built before the constructor
    // body creates it and outlive it on destruction.
    std::unique_ptr<CMonitorEngine> engine;
};

}  // namespace quorvant::test
