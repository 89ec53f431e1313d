#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "seal/SealKey.h"

// The seal beside a level log (NAME.leq.seal): after an 8-byte tag, a sequence of signed
// entries, each one byte of type, a 32-bit body length, the body and a 64-byte Ed25519
// signature. Each signature covers the entry, the signature before it and the hash chain over
// every record sealed so far, so no entry can be dropped, reordered or moved to another log.
// Integers are little-endian.
namespace quorvant::seal {

inline constexpr char kSealTag[8] = {'Q', 'V', 'S', 'E', 'A', 'L', '1', '\n'};

enum class EntryType : std::uint8_t {
    // The log's file name, the public key, the record size and the header and information bytes.
    Start = 'S',
    // The header and information bytes, when the program rewrote them (device facts, the stop).
    Header = 'H',
    // The record count reached, then one check byte per record since the last link.
    Link = 'L',
    // The log was closed with this record count.
    End = 'E',
    // The program rewrote every record for a correction change: what changed, when and by which
    // program, the chain before it (its records are gone from the file) and the header and
    // information bytes after it. A new chain begins with the first record.
    Correction = 'C',
};

using Digest = std::array<std::uint8_t, 32>;
using Signature = std::array<std::uint8_t, 64>;

struct SealEntry {
    EntryType type = EntryType::Start;
    std::string body;
    Signature signature{};
};

struct StartBody {
    std::string logName;
    PublicKey publicKey{};
    std::uint32_t recordSize = 0;
    std::string prefix;  // header and information record as they were on disk
};

// A correction change as the seal records it.
struct CorrectionBody {
    double oldLeqCorrection = 0.0;
    double oldLevelCorrection = 0.0;
    double newLeqCorrection = 0.0;
    double newLevelCorrection = 0.0;
    std::int64_t utc = 0;  // seconds since 1970, UTC
    std::string program;   // the program and version that made the change
    Digest chainBefore{};
    std::string prefix;  // header and information record as rewritten
};

std::string EncodeStart(const StartBody& start);
bool DecodeStart(const std::string& body, StartBody& start);
std::string EncodePrefix(const std::string& prefix);
bool DecodePrefix(const std::string& body, std::string& prefix);
std::string EncodeCorrection(const CorrectionBody& correction);
bool DecodeCorrection(const std::string& body, CorrectionBody& correction);
std::string EncodeCount(std::uint32_t count, const std::string& checks = {});
bool DecodeCount(const std::string& body, std::uint32_t& count, std::string& checks);

// The hash an entry's signature covers.
Digest EntryDigest(const Signature& previous, const SealEntry& entry, const Digest& chain);
void SignEntry(SealEntry& entry, const Signature& previous, const Digest& chain,
               const SecretKey& key);
bool EntrySignatureHolds(const SealEntry& entry, const Signature& previous, const Digest& chain,
                         const PublicKey& key);

// The chain after one more block of records.
Digest ExtendChain(const Digest& chain, const std::uint8_t* records, std::size_t bytes);
// One byte that tells which record of a block differs; the index makes a moved record differ.
std::uint8_t RecordCheck(std::uint64_t index, const std::uint8_t* record, std::size_t size);

std::string EncodeEntry(const SealEntry& entry);
// The entries after the tag, up to a partial one at the end (`truncated` set then). False when
// the tag is wrong or an entry's type is unknown.
bool DecodeEntries(const std::string& bytes, std::vector<SealEntry>& entries, bool& truncated);

}  // namespace quorvant::seal
