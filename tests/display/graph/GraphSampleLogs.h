#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "leq/LogRecord.h"

namespace quorvant::test {

// Realistic one-second logs for the graph's pictures, tests and benchmark: levels that wander
// like real sound, with the session and period Leq the program would have recorded.
enum class SampleShape {
    Concert,        // quiet room, sets at ~100 dB with peaks and a few overloads
    Environmental,  // traffic by day, quiet nights, weather values
};

struct SampleLog {
    LogHeader header{};
    LogInfoRecord info{};
    std::vector<LogRecord> records;
};

// `seconds` one-second records from t = 1; British guideline (period and rolling Leq) when
// `guideline` is 2.
SampleLog MakeSampleLog(SampleShape shape, std::uint32_t seconds, std::int32_t guideline,
                        std::uint32_t startTime);

// Writes it as a .leq file; false when the file cannot be written.
bool WriteSampleLog(const SampleLog& log, const std::string& path);

}  // namespace quorvant::test
