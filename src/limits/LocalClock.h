#pragma once

#include <cstdint>

namespace quorvant {

// A moment in local clock terms: which local day (days since 1970-01-01 in local time) and how
// many seconds into it.
struct LocalMoment {
    std::int64_t day = 0;
    std::int32_t secondOfDay = 0;
};

// Converts absolute times to local clock time for the limit rules, which ask once per record.
// The zone offset is looked up once per quarter hour of UTC and reused within it: every zone's
// offset is a multiple of 15 minutes and changes at a whole quarter hour, so the answer is the
// same as asking the C library each time, at a fraction of the cost over a week of records.
class LocalClock {
public:
    LocalMoment At(std::int64_t absoluteTime);

private:
    std::int64_t m_slot = INT64_MIN;
    std::int64_t m_offset = 0;
};

}  // namespace quorvant
