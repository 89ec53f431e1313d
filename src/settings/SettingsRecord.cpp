#include "settings/SettingsRecord.h"

#include "core/FixedText.h"
#include "core/TextCodec.h"

namespace quorvant {

namespace {
constexpr std::uint32_t kDefaultRestartInterval = 86400;
constexpr double kDefaultLcPeakWarningLevel = 135.0;
constexpr std::uint32_t kDefaultGuidelinePeriodLength = 900;
constexpr std::uint32_t kDefaultScheduledStart = 43200;

// The log names and the stop password are UTF-8 wherever this program keeps them, in memory and
// in the stored record: it is the file system's encoding and holds every name a user can type.
// Records of the Windows program kept them in Windows-1252; a field that is not valid UTF-8 is
// one of those. A name that no longer fits once converted is dropped, never cut.
template <std::size_t N>
void BringToUtf8(char (&field)[N])
{
    if (!SetWholeFixedText(field, Utf8OrCp1252ToUtf8(GetFixedText(field)))) {
        SetFixedText(field, {});
    }
}
}  // namespace

SettingsRecord MakeDefaultSettingsRecord()
{
    SettingsRecord record{};
    record.versionTag = kSettingsVersionTag;
    for (double& sensitivity : record.micSensitivity) {
        sensitivity = 1.0;
    }
    record.readingRateMs = 250;
    record.timeWeightingFast = 1;
    record.lmaxReadingTime = 1.0;
    record.leqWarningLevel = 100.0;
    record.lmaxWarningLevel = 115.0;
    record.logInterval = 10.0;
    record.guidelinePeriodLength = kDefaultGuidelinePeriodLength;
    record.remainingLeqUserPeriod = 60;
    record.warningHistoryLength = 60;
    record.nameAndStartupFlags = kFlagClearedAtLoad;
    record.restartInterval = kDefaultRestartInterval;
    record.lcPeakWarningLevel = kDefaultLcPeakWarningLevel;
    record.scheduledStart = kDefaultScheduledStart;
    record.slowThreshold = 90.0;
    record.logWeather = 1;
    record.exportWeather = 1;
    record.remainingLeqRestartAtLogStart = 1;
    return record;
}

void ApplyLoadFixUps(SettingsRecord& record)
{
    if (record.restartInterval == 0) {
        record.restartInterval = kDefaultRestartInterval;
    }
    if (record.lcPeakWarningLevel == 0.0) {
        record.lcPeakWarningLevel = kDefaultLcPeakWarningLevel;
    }
    if (record.guidelinePeriodLength == 0) {
        record.guidelinePeriodLength = kDefaultGuidelinePeriodLength;
    }
    if (record.scheduledStartKept == 0) {
        record.scheduledStart = kDefaultScheduledStart;
    }
    record.nameAndStartupFlags &= ~kFlagClearedAtLoad;
    // A damaged record must not send the program outside the slot arrays.
    if (record.meterChannel >= static_cast<std::uint32_t>(kSlotCount)) {
        record.meterChannel = 0;
    }
    for (auto& description : record.deviceDescription) {
        TerminateFixedText(description);
    }
    TerminateFixedText(record.logBaseName);
    TerminateFixedText(record.currentLogFile);
    TerminateFixedText(record.stopPassword);
    BringToUtf8(record.logBaseName);
    BringToUtf8(record.currentLogFile);
    BringToUtf8(record.stopPassword);
}

int MeterSlot(const SettingsRecord& record)
{
    return record.meterChannel < static_cast<std::uint32_t>(kSlotCount)
               ? static_cast<int>(record.meterChannel)
               : 0;
}

}  // namespace quorvant
