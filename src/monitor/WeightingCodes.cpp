/*
 * Translates weighting codes both ways, strictly from the device, where an unknown code is
 * refused, and leniently towards it, where an unknown code becomes A.
 */
#include "monitor/WeightingCodes.h"

namespace quorvant {

bool ProgramWeightingOf(int deviceCode, int& programCode)
{
    switch (deviceCode) {
        case kDeviceWeightingA:
            programCode = kWeightingA;
            return true;
        case kDeviceWeightingC:
            programCode = kWeightingC;
            return true;
        case kDeviceWeightingZ:
            programCode = kWeightingZ;
            return true;
        // `programCode` stays untouched, so after a failed read (-1) the caller still has its
        // earlier value.
        default:
            return false;
    }
}

int DeviceWeightingOf(int programCode)
{
    switch (programCode) {
        case kWeightingC:
            return kDeviceWeightingC;
        case kWeightingZ:
            return kDeviceWeightingZ;
        default:
            return kDeviceWeightingA;
    }
}

}  // namespace quorvant
