#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "seal/SealFormat.h"
#include "seal/SealKey.h"

namespace quorvant::seal {

enum class SealVerdict { Intact, Altered, Unsealed };

struct SealCheck {
    SealVerdict verdict = SealVerdict::Unsealed;
    std::optional<std::uint64_t> firstBadRecord;  // 0-based
    bool headerAltered = false;
    std::string headerField;            // the first header or information field that differs
    std::uint64_t unsealedRecords = 0;  // whole records after the last link of an open seal
    std::uint64_t sealedRecords = 0;
    std::string fingerprint;  // of the key the seal names
    std::string reason;       // one line for the user
    // The correction changes the program sealed, in order; the records are sealed as the last
    // one left them.
    std::vector<CorrectionBody> corrections;
};

// The verdict as a report or the window states it: "Sealed: intact, key 1a2b:…" (with ", 12
// records after the last seal" while a log is open), "Altered at record 42", "Altered: the seal
// is damaged" or "Not sealed".
std::string VerdictLine(const SealCheck& check);

// One line on a sealed correction change, e.g. "rewritten by a correction change at 2026-03-02
// 14:03 (UTC) by quorvant 3.1: Leq correction 0.0 to 1.5 dB, level correction 0.0 to 1.5 dB".
std::string CorrectionNote(const CorrectionBody& change);

// Checks a level log against its seal (`logPath`.seal). With `expectedKey` the seal must be made
// with that key; without it the key the seal names is reported for the reader to compare.
// False only when the log itself cannot be read (`error` says why).
bool VerifySeal(const std::string& logPath, const std::optional<PublicKey>& expectedKey,
                SealCheck& check, std::string& error);

// The header or information field at a byte offset of the header and information block.
std::string PrefixFieldAt(std::size_t offset);

}  // namespace quorvant::seal
