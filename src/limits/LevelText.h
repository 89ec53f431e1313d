#pragma once

#include <string>

namespace quorvant {

// A rule's value as it is reported: rounded to 0.01 dB, shown with `decimals` decimals ("101.23").
std::string ValueText(double value, int decimals);
// A level as the user wrote it in a profile ("99", "97.5").
std::string LimitText(double level);

}  // namespace quorvant
