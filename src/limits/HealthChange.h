#pragma once

#include <string>

namespace quorvant {

// A change in the station's health that an alarm is raised for: a spell begins or ends, or a
// single happening (the clock jumped) that has no end of its own.
struct HealthChange {
    enum class Kind { Opened, Closed, Occurred };

    Kind kind = Kind::Opened;
    std::string text;  // one line for the user, English
};

const char* HealthKindName(HealthChange::Kind kind);

}  // namespace quorvant
