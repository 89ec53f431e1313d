#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quorvant::cli {

inline constexpr int kFleetCannotStart = 3;
inline constexpr int kFleetArchiveFailed = 4;
inline constexpr int kFleetServeFailed = 5;

// quorvant-cli fleet: the central side of many stations. Archives every station's records from
// the broker until SIGINT or SIGTERM, then makes the archive durable and closes it.
int RunFleet(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace quorvant::cli
