#pragma once

namespace quorvant {

// Whether this build can calibrate the microphone. Until it can, nothing may require a
// calibration before or after a log: the requirement could never be met, and a log could then
// neither start nor finish normally. The calibration work turns this on.
constexpr bool MicCalibrationAvailable()
{
    return false;
}

}  // namespace quorvant
