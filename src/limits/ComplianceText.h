#pragma once

#include <string>
#include <vector>

#include "limits/CProfileEvaluator.h"

namespace quorvant {

// The compliance box of a printed report: a heading naming the profile, and a line a rule with
// its highest value, its limit and its episodes ("LAeq 30 min: highest 101.2 dB, limit 99 dB,
// 2 episodes above the limit"), in Swedish for SP-INFO logs. UTF-8.
std::string ComplianceHeading(const LimitProfile& profile, bool swedish);
std::vector<std::string> ComplianceLines(const CProfileEvaluator& evaluation, bool swedish);

}  // namespace quorvant
