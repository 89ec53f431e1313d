#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvant {

// What the engine tells about the data it is (not) saving, the moment it changes.
enum class HealthAlert {
    ReadingsLost,        // no valid reading for kReadingsLostAfterMs
    DeviceNotAnswering,  // reading should start, but the device does not answer
    ReadingsBack,        // a valid reading after such a spell
    LogWriteFailed,      // a record could not be written; the log keeps it in memory
    LogWriteRecovered,   // the file holds every record again
};

struct MonitorHealth {
    bool readingsLost = false;
    bool logWriteFailing = false;
    std::uint32_t readingLosses = 0;  // spells without readings in this run
    std::uint32_t writeFailures = 0;  // records that missed the file at first, in this run
};

// One line for the user, the same in the window and on the command line.
std::string HealthAlertText(HealthAlert alert);

// Told of every alert, on the engine's thread (the window's status, the command line's stderr,
// the e-mail status).
class IMonitorHealthObserver {
public:
    virtual ~IMonitorHealthObserver() = default;
    virtual void OnHealthAlert(HealthAlert alert, const MonitorHealth& health) = 0;
};

// Watches the flow of valid readings and the log's writes, and tells its observers.
class CHealthWatch {
public:
    static constexpr std::uint32_t kReadingsLostAfterMs = 30000;

    void AddObserver(IMonitorHealthObserver* observer);
    void RemoveObserver(IMonitorHealthObserver* observer);
    const MonitorHealth& Health() const { return health_; }

    // Reading started (again): the quiet time counts from `nowMs`.
    void ReadingStarted(std::uint32_t nowMs);
    // Reading could not start because the device does not answer: no readings from `nowMs`.
    void DeviceNotAnswering(std::uint32_t nowMs);
    void ValidReading(std::uint32_t nowMs);
    // On every reading tick, answered or not.
    void Tick(std::uint32_t nowMs);
    // After every record handed to the log: whether the file now holds all of them.
    void RecordWritten(bool fileInStep);

private:
    void Tell(HealthAlert alert);

    MonitorHealth health_;
    std::uint32_t lastValidMs_ = 0;
    std::vector<IMonitorHealthObserver*> observers_;
};

}  // namespace quorvant
