/*
 * Answers a log's questions by copying from the settings, the engine's run state and the optional
 * microphone list. Nothing is stored between calls, so a changed setting shows at the next
 * question. Settings, clock, list and engine are all borrowed and must outlive this object.
 */
#include "monitor/CMonitorLogEnvironment.h"

#include "core/FixedText.h"
#include "core/TextCodec.h"
#include "monitor/CMonitorEngine.h"
#include "monitor/IMonitorClock.h"
#include "settings/CMicCompLoader.h"
#include "settings/SettingsRecord.h"

namespace quorvant {

CMonitorLogEnvironment::CMonitorLogEnvironment(const SettingsRecord& settings,
                                               const IMonitorClock& clock,
                                               CMicCompLoader* microphones)
    : settings_(settings), clock_(clock), microphones_(microphones)
{
}

LiveLogSettings CMonitorLogEnvironment::Settings() const
{
    // One slot selects description, class and sensitivity alike, so the three describe the same
    // microphone.
    const int slot = MeterSlot(settings_);
    LiveLogSettings values;
    values.logInterval = settings_.logInterval;
    values.stopPasswordRequired = settings_.stopPasswordRequired != 0;
    values.micCalibrationRequired = settings_.micCalibrationRequired != 0;
    values.leqWarningLevel = settings_.leqWarningLevel;
    values.lmaxWarningLevel = settings_.lmaxWarningLevel;
    values.lcpeakWarningLevel = settings_.lcPeakWarningLevel;
    values.microphoneName = GetFixedText(settings_.deviceDescription[slot]);
    values.microphoneClass = settings_.micClass[slot];
    values.microphoneSensitivity = settings_.micSensitivity[slot];
    values.leqCorrection = settings_.leqCorrection;
    values.levelCorrection = settings_.levelCorrection;
    values.uncertainty = settings_.measurementUncertainty;
    return values;
}

DeviceFacts CMonitorLogEnvironment::CachedDeviceFacts() const
{
    // Before AttachEngine the answer is default facts. Afterwards it is the engine's stored copy,
    // so asking starts no device exchange.
    return engine_ != nullptr ? engine_->Run().facts : DeviceFacts{};
}

std::string CMonitorLogEnvironment::DeviceDescription() const
{
    return engine_ != nullptr ? engine_->Run().deviceDescription : std::string();
}

std::optional<MicrophoneEntry> CMonitorLogEnvironment::FindMicrophone(const std::string& name) const
{
    if (microphones_ == nullptr) {
        return std::nullopt;
    }
    microphones_->Load();
    // The name holds Windows-1252 bytes, but fromStdString expects UTF-8. Without the conversion,
    // a name with an accented letter would be garbled and not match its entry.
    const auto found = microphones_->Find(QString::fromStdString(Cp1252ToUtf8(name)));
    if (!found) {
        return std::nullopt;
    }
    MicrophoneEntry entry;
    entry.sensitivity = found->sensitivity;
    entry.calibrationDate = found->calibrationDate;
    // Converted back, so the text leaves in the same encoding the name came in.
    entry.verificationText = Utf8ToCp1252(found->verifiedDate.toStdString());
    return entry;
}

std::int64_t CMonitorLogEnvironment::Now() const
{
    return clock_.UtcNow();
}

}  // namespace quorvant
