#pragma once

namespace quorvant {

// Program weighting codes (log header, settings, displays) and the device's own codes.
inline constexpr int kWeightingA = 0;
inline constexpr int kWeightingC = 2;
inline constexpr int kWeightingZ = 6;

inline constexpr int kDeviceWeightingA = 1;
inline constexpr int kDeviceWeightingC = 2;
inline constexpr int kDeviceWeightingZ = 3;

// The program code of a device code; false for a failed or unknown read.
bool ProgramWeightingOf(int deviceCode, int& programCode);
// The device code of a program code; A for anything the device cannot set.
int DeviceWeightingOf(int programCode);

}  // namespace quorvant
