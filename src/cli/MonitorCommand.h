#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace quorvant::cli {

// quorvant-cli monitor: the monitoring engine without a window. Logs from the device into a
// .leq file until the duration ends or SIGINT / SIGTERM arrives, then finishes the file.
int RunMonitor(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace quorvant::cli
