#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "leq/LogRecord.h"
#include "seal/CLogSealer.h"
#include "support/WeekLogFile.h"

namespace quorvant::bench {

// The week log of WriteWeekLog at `path`, sealed as the recorder seals it: the header first,
// then a minute of records at a time with a signed link after each, the final header and the
// end. False when a file cannot be written.
inline bool WriteSealedWeekLog(const std::string& path, const seal::SealKeyPair& key)
{
    const std::string whole = path + ".whole";
    if (!WriteWeekLog(whole, kGuidelineGeneric, true)) {
        return false;
    }
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    std::filesystem::remove(whole);
    constexpr std::size_t kPrefix = sizeof(LogHeader) + sizeof(LogInfoRecord);
    constexpr std::size_t kMinute = 60 * sizeof(LogRecord);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes.substr(0, kPrefix);
    seal::CLogSealer sealer(key, std::chrono::seconds(0));
    std::string error;
    if (!sealer.Begin(path, error)) {
        return false;
    }
    for (std::size_t at = kPrefix; at < bytes.size(); at += kMinute) {
        std::ofstream(path, std::ios::binary | std::ios::app) << bytes.substr(at, kMinute);
        if (!sealer.Follow(error)) {
            return false;
        }
    }
    return sealer.Finish(error);
}

}  // namespace quorvant::bench
