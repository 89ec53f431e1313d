#pragma once

#include <cstdint>
#include <string>

namespace quorvant {

// "59s", "01h01m01s", "1d01h00m00s": leading units only once they are non-zero.
std::string ElapsedText(std::uint32_t seconds);

}  // namespace quorvant
