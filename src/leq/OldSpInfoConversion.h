#pragma once

#include "leq/LogInfoRecord.h"

namespace quorvant {

// Early SP-INFO logs (guideline id 1) kept their parameters in another order. Moves them to the
// current SP-INFO layout, sets the guideline id to SP-INFO and returns the measurement
// uncertainty those parameters give.
double ConvertOldSpInfo(LogInfoRecord& info);

// Expanded measurement uncertainty of an SP-INFO log, from its parameters in the current layout.
double SpInfoUncertainty(const SpInfoParams& params);

}  // namespace quorvant
