#pragma once

#include <cstdint>
#include <string>

namespace quorvant {

struct EquipmentWords;

// "%u %s %u": day, Swedish month name ("Januari" .. "December"), year; "<ERROR>" without a local
// date.
std::string SwedishDate(std::int64_t absoluteTime);

// "hh:mm" local time.
std::string ClockMinutes(std::int64_t absoluteTime);

// "hh:mm - hh:mm" of a block from its first second to the second after its last.
std::string ClockSpan(std::int64_t start, std::int64_t lastSecond);

extern const EquipmentWords kSwedishEquipmentWords;

}  // namespace quorvant
