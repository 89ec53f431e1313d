#pragma once

#include <set>
#include <string>

namespace quorvant {

// Lets each error text through once until Forget(): a cause that lasts (a device whose firmware
// is too old, asked again every few seconds while the program waits for it) is told once, and
// told again only when it comes back after the device has answered.
class CErrorsOncePerCause {
public:
    // True the first time `text` is seen since the last Forget().
    bool FirstTime(const std::string& text) { return told_.insert(text).second; }
    void Forget() { told_.clear(); }

private:
    std::set<std::string> told_;
};

}  // namespace quorvant
