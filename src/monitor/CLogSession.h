#pragma once

#include <cstdint>
#include <string>

namespace quorvant {

class CAcquisitionCycle;
struct MonitorContext;

// Decides when a log runs: starts and stops it on the user's command and automatically
// (schedule, level threshold, start-up, restart, remote weighting change), checks what the
// log's guideline demands and names the log file.
class CLogSession {
public:
    CLogSession(MonitorContext& context, CAcquisitionCycle& cycle);

    void StartStopLog(bool start, bool automatic, bool forced);
    // True while a log start waits for the device's answer before it creates the log.
    bool StartPending() const { return startPending_; }
    // The Start Logging dialog; true when the log is to start now.
    bool RunStartDialog();
    // Makes the name the next log is written to; false when it would be too long.
    bool ComposeLogFileName();
    bool ConfirmQuit();
    // Ends the running log at once: no confirmation, password or calibration; the file is
    // finished and its mail prepared as after any stop.
    void EndForExit();
    // Ends the running log and queues the start of the next, numbered one.
    void Restart();
    // The check of a scheduled start, on the reading tick while no log runs.
    void CheckScheduledStart();

private:
    void Start(bool automatic);
    void Stop(bool automatic, bool forced);
    bool DeviceConfigured() const;
    std::uint32_t DeviceAddress() const;
    // False (and the user told why) when the new log's file cannot be written.
    bool LogFileWritable(const std::string& previousName);
    void RefuseLogFile(const std::string& previousName, const std::string& reason);
    void AwaitDeviceWeighting(bool automatic, const std::string& previousName);
    void FinishStart(bool automatic, const std::string& previousName, bool deviceWeightingKnown);
    void CancelPendingStart();
    void ShowStartOutcome(bool automatic);
    void TakeStartTemperature();
    // False when the user cancelled the calibration.
    bool CalibrateIfRequired();
    bool MeetGuidelinePreconditions(bool deviceWeightingKnown);
    void Refuse(const std::string& message);
    void PrepareNewLog();
    bool ConfirmStop();
    void ShowFinishedLog();
    void MailFinishedLog();
    void SetLogging(bool logging);
    void RequireAWeighting();

    MonitorContext& context_;
    CAcquisitionCycle& cycle_;
    bool startPending_ = false;
    std::uint64_t startAttempt_ = 0;  // a cancel makes the answer on its way stale
};

}  // namespace quorvant
