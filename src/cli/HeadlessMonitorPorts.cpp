/*
 * Gives the headless monitor its text output and keeps the run's totals. CIntervalPrinter passes
 * each start, record and stop to the real log first, then updates its counts, prints, calls the
 * listeners and hands back the log's own result. Listeners therefore find the log already changed.
 */
#include "cli/HeadlessMonitorPorts.h"

#include <cstdio>

#include "monitor/ElapsedText.h"

namespace quorvant::cli {

JournalPriority HealthAlertPriority(HealthAlert alert)
{
    switch (alert) {
        case HealthAlert::ReadingsLost:
        case HealthAlert::DeviceNotAnswering:
            return JournalPriority::Warning;
        case HealthAlert::LogWriteFailed:
            return JournalPriority::Error;
        default:
            return JournalPriority::Notice;
    }
}

void CStreamMessageSink::ShowError(const std::string& text)
{
    std::string line = text;
    // Line breaks become spaces so that one message stays one line under its prefix.
    for (char& c : line) {
        if (c == '\n') {
            c = ' ';
        }
    }
    err_ << "quorvant-cli: " << line << std::endl;
}

bool CIntervalPrinter::StartLiveLog(const LiveLogStart& start)
{
    const bool started = log_.StartLiveLog(start);
    if (started) {
        ++logsStarted_;
        // The finished log's reach is added when the next one starts, not when it stops, so
        // SecondsLogged holds steady in between. A log that reached 3600 followed by one at 120
        // gives 3720.
        earlierLogsSeconds_ += currentLogSeconds_;
        currentLogSeconds_ = 0;
        if (!quiet_) {
            out_ << "logging to " << start.path << std::endl;
        }
        if (sealListener_) {
            sealListener_();
        }
        if (publishListener_) {
            publishListener_();
        }
    }
    return started;
}

bool CIntervalPrinter::AppendLiveRecord(const LiveRecordValues& values)
{
    // A failed append does not skip the steps below; the caller learns of it from the return
    // value.
    const bool appended = log_.AppendLiveRecord(values);
    Count(values);
    Print(values);
    Tell();
    return appended;
}

bool CIntervalPrinter::AppendLiveRecord(const LiveRecordValues& values, const LiveBandValues& bands)
{
    const bool appended = log_.AppendLiveRecord(values, bands);
    Count(values);
    Print(values);
    Tell();
    return appended;
}

bool CIntervalPrinter::StopLiveLog(double sensitivity)
{
    const bool finished = log_.StopLiveLog(sensitivity);
    // Once false it stays false, whatever later stops return. The stop listener is called after a
    // failed stop too.
    allStopsClean_ = allStopsClean_ && finished;
    if (stopListener_) {
        stopListener_();
    }
    return finished;
}

void CIntervalPrinter::Count(const LiveRecordValues& values)
{
    if (log_.IsLive()) {
        // The record's time counts from the start of its log, so it replaces the earlier value and
        // is not added to it.
        currentLogSeconds_ = values.time;
    }
}

void CIntervalPrinter::Tell() const
{
    if (listener_) {
        listener_();
    }
    if (sealListener_) {
        sealListener_();
    }
    if (publishListener_) {
        publishListener_();
    }
}

void CIntervalPrinter::Print(const LiveRecordValues& values)
{
    if (quiet_ || !log_.IsLive()) {
        return;
    }
    char line[160];
    std::snprintf(line, sizeof line, "%11s  L %6.1f  Lmax %6.1f  Leq %6.1f  peak %6.1f",
                  ElapsedText(values.time).c_str(), values.level, values.maxLevel,
                  values.sessionLeq, values.peak);
    out_ << line << std::endl;
}

}  // namespace quorvant::cli
