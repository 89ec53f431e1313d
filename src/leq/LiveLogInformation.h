#pragma once

#include <cstdint>
#include <string>

#include "leq/LiveLogTypes.h"
#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"

namespace quorvant {

// British rolling lengths above this (eight hours) fall back to the period length.
inline constexpr std::uint32_t kLongestRollingLength = 28800;

// Fills the parts of the current information that a starting log takes from the settings, the
// microphone list and the device: log options, warning levels, guideline period, microphone and
// device description.
// The microphone and device part of the above, again when the device described itself late.
void TakeLiveEquipment(LogInfoRecord& info, const LiveLogStart& start,
                       const ILiveLogEnvironment& environment);
void CompleteLiveInformation(LogInfoRecord& info, const LiveLogStart& start,
                             const ILiveLogEnvironment& environment);

// The header of a log started now with the given information.
LogHeader MakeLiveHeader(const LogInfoRecord& info, const LiveLogStart& start,
                         const LiveLogSettings& settings, std::int64_t now);

// "Mmm d yyyy" (English month abbreviation) of an absolute time in local time; empty for time 0
// (no date) or a time the calendar cannot show.
std::string VerificationDateText(std::uint32_t time);

}  // namespace quorvant
