#pragma once

#include <cstdint>
#include <string>

namespace quorvant {

// The guideline's name as the log information page lists it; an unknown id is Generic, as it
// behaves.
std::string GuidelineName(std::int32_t guideline);

}  // namespace quorvant
