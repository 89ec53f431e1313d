#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quorvant::cli {

// Exit statuses of verify beyond the common ones.
inline constexpr int kVerifyUnsealed = 8;
inline constexpr int kVerifyAltered = 9;

// quorvant-cli verify FILE.leq [--key FILE.pub|--fingerprint F] [--json]
int RunVerify(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace quorvant::cli
