#pragma once

#include <string>
#include <vector>

namespace quorvant {

// Reads a station's configuration file into the monitor options it stands for, in the order of
// the file: "KEY = VALUE" lines, KEY an option of `monitor` without its dashes ("device",
// "smtp-user"), a flag as "KEY = true" or "false"; lines starting with # or ; are comments.
// Every line is checked as the option would be; false with "FILE:LINE: KEY: reason" (or
// "FILE: reason") for the first fault.
bool ReadMonitorConfig(const std::string& path, std::vector<std::string>& arguments,
                       std::string& error);

}  // namespace quorvant
