#pragma once

#include <QTime>

#include <cstdint>

namespace quorvant {

// The scheduler stores a time of day as the UTC seconds after midnight that the chosen local time
// has on 1 January 1970: it carries the zone offset but no daylight-saving hour.
std::uint32_t StoredStartFromLocal(const QTime& local);
QTime LocalFromStoredStart(std::uint32_t stored);

}  // namespace quorvant
