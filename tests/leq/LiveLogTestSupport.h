#pragma once

#include <map>
#include <string>

#include "leq/CLiveLog.h"

namespace quorvant::test {

// What a starting live log asks the rest of the program, given as plain values.
class FakeLiveEnvironment : public ILiveLogEnvironment {
public:
    LiveLogSettings settings;
    DeviceFacts facts;
    std::string description = "Norvex m1 s2";
    std::map<std::string, MicrophoneEntry> microphones;  // by exact name
    std::int64_t now = 1700000000;
    mutable std::string lastLookup;

    LiveLogSettings Settings() const override { return settings; }
    DeviceFacts CachedDeviceFacts() const override { return facts; }
    std::string DeviceDescription() const override { return description; }
    std::optional<MicrophoneEntry> FindMicrophone(const std::string& name) const override
    {
        // Noted before the search, so a name that is not found can be checked too. The field is
        // mutable because this method is const.
        lastLookup = name;
        const auto found = microphones.find(name);
        if (found == microphones.end()) {
            return std::nullopt;
        }
        return found->second;
    }
    std::int64_t Now() const override { return now; }
};

class RecordingObserver : public ILiveLogObserver {
public:
    int repaints = 0;
    int refreshes = 0;
    int corrections = 0;
    double leqCorrection = 0.0;
    double levelCorrection = 0.0;

    void Repaint() override { ++repaints; }
    void RefreshLogInformation() override { ++refreshes; }
    void CorrectionsApplied(double leq, double level) override
    {
        // Only the latest pair of values is kept; the count tells whether there were earlier ones.
        ++corrections;
        leqCorrection = leq;
        levelCorrection = level;
    }
};

// A one-second interval whose values follow from its time, so a test can tell records apart.
inline LiveRecordValues IntervalAt(std::uint32_t time, double duration = 1.0)
{
    LiveRecordValues values;
    values.time = time;
    // Time 20 gives 20 % 17 = 3, so level 53, minimum 48, maximum 58, peak 78 and session level
    // 55.2. Levels repeat every 17 seconds; the session level keeps rising.
    values.intervalLeq = 50.0 + (time % 17);
    values.level = values.intervalLeq;
    values.minLevel = values.level - 5.0;
    values.maxLevel = values.level + 5.0;
    values.sessionLeq = 55.0 + 0.01 * time;
    values.peak = values.maxLevel + 20.0;
    values.duration = duration;
    return values;
}

}  // namespace quorvant::test
