#pragma once

#include <cstddef>
#include <cstdint>

#include "leq/LogRecord.h"

namespace quorvant::record_readers {

// What checking a piece of plain records found.
struct PlainPieceCheck {
    bool allAccepted = true;
    // The largest peak and maximum level and the smallest minimum level of the piece, taken in
    // record order (ties keep the earlier value); meaningful when all were accepted.
    float peak;
    float maxLevel;
    float minLevel;
};

// Checks `count` plain records, each against the one before, the first against a record at
// `previousTime`, as CurrentRecordReader<LogRecord>::Accepts does one by one: eight of a record's
// fields at a time, which is what keeps reading a week of records close to the cost of its bytes.
PlainPieceCheck CheckPlainPiece(const LogRecord* piece, std::size_t count,
                                std::uint32_t previousTime);

}  // namespace quorvant::record_readers
