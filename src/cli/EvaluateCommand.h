#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quorvant::cli {

// Exit status of an evaluation in which a limit was exceeded: the run itself succeeded, so that
// a script tells "over the limit" from "could not tell".
inline constexpr int kExitLimitExceeded = 10;

// evaluate FILE.leq --profile NAME|PATH [--json]
int RunEvaluate(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace quorvant::cli
