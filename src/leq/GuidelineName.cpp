/*
 * Maps a guideline id to fixed display text in a single switch, where ids without their own case
 * share the default's name.
 */
#include "leq/GuidelineName.h"

#include "leq/LogInfoRecord.h"

namespace quorvant {

std::string GuidelineName(std::int32_t guideline)
{
    switch (guideline) {
        case kGuidelineBritish:
            return "British";
        case kGuidelineSpInfo:
            return "SP-INFO 2004:45";
        case kGuidelineBritishIndustrial:
            return "British Industrial";
        default:
            return "Generic";
    }
}

}  // namespace quorvant
