#pragma once

#include <optional>
#include <vector>

#include "device/OctaveBandSet.h"

namespace quorvant {

// The rows one live reading asks for, in the order they are asked: the fast and slow level and
// the logger record (ten-second or one-second), then the octave-band rows of the chosen groups.
std::vector<int> LevelRows(bool useTenSecondLogger);
std::vector<int> BandRows(const OctaveGroups& groups);
std::vector<int> ReadingRows(bool useTenSecondLogger, const std::optional<OctaveGroups>& bands);

}  // namespace quorvant
