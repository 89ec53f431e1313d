/*
 * Turns the steady reports about readings and log writes into alerts that go out only when a state
 * changes. Readings and writes each have their own flag, which is updated before Tell runs, so
 * observers see the new state. Tick or DeviceNotAnswering begins a spell without readings, and
 * only ValidReading ends it. Observers are called directly, in the order they were added, and are
 * not owned: each must be removed before it is destroyed.
 */
#include "monitor/MonitorHealth.h"

#include <algorithm>

namespace quorvant {

std::string HealthAlertText(HealthAlert alert)
{
    switch (alert) {
        case HealthAlert::ReadingsLost:
            return "No valid reading from the device for 30 seconds: nothing is being logged.";
        case HealthAlert::DeviceNotAnswering:
            return "The device does not answer: no levels are read or logged. Reading starts "
                   "by itself as soon as it answers.";
        case HealthAlert::ReadingsBack:
            return "Valid readings from the device are back.";
        case HealthAlert::LogWriteFailed:
            return "The log file could not be written (is the disk full?). The records are kept "
                   "in memory and written as soon as the file can take them.";
        default:
            return "The log file is written again; it holds every record.";
    }
}

void CHealthWatch::AddObserver(IMonitorHealthObserver* observer)
{
    if (observer != nullptr) {
        observers_.push_back(observer);
    }
}

void CHealthWatch::RemoveObserver(IMonitorHealthObserver* observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

// Only the quiet time restarts; a loss already reported stands until a valid reading arrives.
void CHealthWatch::ReadingStarted(std::uint32_t nowMs)
{
    lastValidMs_ = nowMs;
}

void CHealthWatch::DeviceNotAnswering(std::uint32_t nowMs)
{
    lastValidMs_ = nowMs;
    // Setting the flag here also keeps Tick from reporting and counting the same spell again after
    // 30 seconds.
    if (!health_.readingsLost) {
        health_.readingsLost = true;
        ++health_.readingLosses;
        Tell(HealthAlert::DeviceNotAnswering);
    }
}

void CHealthWatch::ValidReading(std::uint32_t nowMs)
{
    lastValidMs_ = nowMs;
    if (health_.readingsLost) {
        health_.readingsLost = false;
        Tell(HealthAlert::ReadingsBack);
    }
}

void CHealthWatch::Tick(std::uint32_t nowMs)
{
    // Unsigned subtraction stays right when the counter wraps: from 0xFFFFF000 to 0x00006530 is
    // 30000 ms.
    if (!health_.readingsLost && nowMs - lastValidMs_ >= kReadingsLostAfterMs) {
        health_.readingsLost = true;
        ++health_.readingLosses;
        Tell(HealthAlert::ReadingsLost);
    }
}

void CHealthWatch::RecordWritten(bool fileInStep)
{
    // Each missed record counts, though only the first of a row raises an alert: three failures
    // running add 3 and tell once.
    if (!fileInStep) {
        ++health_.writeFailures;
    }
    if (fileInStep == !health_.logWriteFailing) {
        return;
    }
    health_.logWriteFailing = !fileInStep;
    Tell(fileInStep ? HealthAlert::LogWriteRecovered : HealthAlert::LogWriteFailed);
}

void CHealthWatch::Tell(HealthAlert alert)
{
    // An observer must not add or remove observers during the call, as that would invalidate this
    // loop's iterators.
    for (IMonitorHealthObserver* observer : observers_) {
        observer->OnHealthAlert(alert, health_);
    }
}

}  // namespace quorvant
