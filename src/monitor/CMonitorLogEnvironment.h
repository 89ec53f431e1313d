#pragma once

#include <functional>
#include <optional>
#include <string>

#include "leq/LiveLogTypes.h"

namespace quorvant {

class CMicCompLoader;
class CMonitorEngine;
class IMonitorClock;
struct SettingsRecord;

// What a starting live log learns from the engine: the settings in force, the device facts the
// engine cached at its last device read, and the registry microphone list.
class CMonitorLogEnvironment : public ILiveLogEnvironment {
public:
    // `microphones` may be null: no list is consulted (the headless monitor leaves the user's
    // registry alone). Otherwise the list is read again at every log start, so a microphone
    // entered while the program runs is found.
    CMonitorLogEnvironment(const SettingsRecord& settings, const IMonitorClock& clock,
                           CMicCompLoader* microphones);

    // The engine is made after the live log it records into, so it is attached afterwards.
    void AttachEngine(const CMonitorEngine& engine) { engine_ = &engine; }

    LiveLogSettings Settings() const override;
    DeviceFacts CachedDeviceFacts() const override;
    std::string DeviceDescription() const override;
    std::optional<MicrophoneEntry> FindMicrophone(const std::string& name) const override;
    std::int64_t Now() const override;

private:
    const SettingsRecord& settings_;
    const IMonitorClock& clock_;
    CMicCompLoader* microphones_;
    const CMonitorEngine* engine_ = nullptr;
};

}  // namespace quorvant
