#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "cli/CJournalLineBuffer.h"
#include "core/IMessageSink.h"
#include "leq/LiveLogTypes.h"
#include "monitor/ILogPrompts.h"
#include "monitor/IMonitorView.h"
#include "monitor/ISplWindow.h"
#include "monitor/IVUDlg.h"
#include "monitor/MonitorHealth.h"

// The engine's ports for the headless monitor: no displays, no dialogs, messages on stderr and
// one printed line per closed interval.
namespace quorvant::cli {

// Displays that show nothing: the headless monitor prints the log's records instead.
class CHeadlessView : public IMonitorView, public IVUDlg, public ISplWindow {
public:
    void ShowWeighting(int) override {}
    void SetElapsedText(const std::string&) override {}
    void SetLoggingState(bool) override {}
    void ToggleStartFlash() override {}
    void UpdateTitles(const std::string&) override {}
    void RefreshLogInformation() override {}
    void RefreshTabView() override {}
    void OfferStartTemperature(double) override {}
    bool WeatherWindowOpen() const override { return false; }
    void ShowWeather(double, double, double, double) override {}
    void OpenDeviceSetup() override {}
    void SetLevels(double, double, double, double, bool, int) override {}
    void SetBars(const MeterBars&) override {}
    void RequestRedraw() override {}
    void UpdateValues(const SplValues&) override {}
    void SetDeviceIdentity(const std::string&, const std::string&) override {}
};

class CStreamMessageSink : public IMessageSink {
public:
    explicit CStreamMessageSink(std::ostream& err) : err_(err) {}
    void ShowError(const std::string& text) override;
    // Nobody is there to answer.
    bool AskYesNo(const std::string&, Preset) override { return false; }

private:
    std::ostream& err_;
};

// Alerts about the data being saved go to stderr the moment they happen.
// A lost reading is a warning, its return a notice; a failing write is an error.
JournalPriority HealthAlertPriority(HealthAlert alert);

class CHealthPrinter : public IMonitorHealthObserver {
public:
    explicit CHealthPrinter(std::ostream& err) : err_(err) {}
    void OnHealthAlert(HealthAlert alert, const MonitorHealth&) override
    {
        err_ << JournalPrefix(err_, HealthAlertPriority(alert))
             << "quorvant-cli: " << HealthAlertText(alert) << std::endl;
    }

private:
    std::ostream& err_;
};

// The monitor starts and stops its logs automatically, so no dialog is ever due; should one be,
// it is declined.
class CHeadlessPrompts : public ILogPrompts {
public:
    bool RunStartLoggingDialog(SettingsRecord&, LogInfoRecord&) override { return false; }
    bool AskStopPassword(const std::string&) override { return false; }
    bool RunMicCalibration(DeviceIdentity&) override { return false; }
    bool LoadLog(const std::string&, bool&) override { return true; }
};

// Records into the real live log and prints each closed interval.
class CIntervalPrinter : public ILiveLog {
public:
    CIntervalPrinter(ILiveLog& log, std::ostream& out, bool quiet)
        : log_(log), out_(out), quiet_(quiet)
    {
    }

    bool StartLiveLog(const LiveLogStart& start) override;
    bool AppendLiveRecord(const LiveRecordValues& values) override;
    bool AppendLiveRecord(const LiveRecordValues& values, const LiveBandValues& bands) override;
    bool RealignRecord(std::uint32_t step) override { return log_.RealignRecord(step); }
    bool StopLiveLog(double sensitivity) override;
    void RequestCorrectionChange(double leq, double level) override
    {
        log_.RequestCorrectionChange(leq, level);
    }
    bool GetLiveLeqs(double& period, double& rolling) const override
    {
        return log_.GetLiveLeqs(period, rolling);
    }
    bool IsLive() const override { return log_.IsLive(); }
    std::int32_t CurrentGuideline() const override { return log_.CurrentGuideline(); }
    bool CurrentOctaveLogging() const override { return log_.CurrentOctaveLogging(); }
    void ClockStarted(std::int64_t now) override { log_.ClockStarted(now); }
    void EquipmentKnown() override { log_.EquipmentKnown(); }
    bool FileInStep() const override { return log_.FileInStep(); }

    // Called after each log start and each record, to follow the log (the limit alarms).
    void SetRecordListener(std::function<void()> listener) { listener_ = std::move(listener); }
    // Called after each log start and each record too, for a second follower (the seal).
    void SetSealListener(std::function<void()> listener) { sealListener_ = std::move(listener); }
    // Called after each log start and each record too, for the MQTT publisher.
    void SetPublishListener(std::function<void()> listener)
    {
        publishListener_ = std::move(listener);
    }
    // Called once a log file is finished, before the next one starts.
    void SetStopListener(std::function<void()> listener) { stopListener_ = std::move(listener); }

    // False once a log file could not be finished.
    bool AllStopsClean() const { return allStopsClean_; }
    int LogsStarted() const { return logsStarted_; }
    // Seconds the records logged so far reach, over every log file of the run.
    std::uint32_t SecondsLogged() const { return earlierLogsSeconds_ + currentLogSeconds_; }

private:
    void Print(const LiveRecordValues& values);
    void Count(const LiveRecordValues& values);
    void Tell() const;

    ILiveLog& log_;
    std::ostream& out_;
    bool quiet_;
    bool allStopsClean_ = true;
    int logsStarted_ = 0;
    std::uint32_t earlierLogsSeconds_ = 0;
    std::uint32_t currentLogSeconds_ = 0;
    std::function<void()> listener_;
    std::function<void()> sealListener_;
    std::function<void()> publishListener_;
    std::function<void()> stopListener_;
};

}  // namespace quorvant::cli
