/*
 * Turns seal entries into bytes and back, and computes the hashes and signatures that bind them
 * together. An entry is a type byte, a body length, the body and a signature; the Encode and
 * Decode pairs lay out the bodies, with integers little-endian on any machine. The Get helpers
 * check the remaining length and advance `at` as they go, so a decoder can chain them with || and
 * stop at the first that fails. EntryDigest mixes in the previous signature and the record chain,
 * so signing and checking must supply the same two values.
 */
#include "seal/SealFormat.h"

#include <sodium.h>

#include <cstring>

namespace quorvant::seal {

namespace {

// Bodies larger than this are damage, not a seal: a header and information block is 2 KB, a
// link holds one byte per record of a minute.
constexpr std::uint32_t kMaxBodyBytes = 1u << 20;

// Lowest byte first: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::string& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

// Reads a little-endian integer of `bytes` bytes at `at`, moving `at` past it.
bool GetUnsigned(const std::string& in, std::size_t& at, int bytes, std::uint32_t& value)
{
    if (in.size() < at + static_cast<std::size_t>(bytes)) {
        return false;
    }
    value = 0;
    for (int i = 0; i < bytes; ++i) {
        // Going through uint8_t keeps a negative char from spreading its sign into the higher
        // bytes. The bytes 0x34 0x12 read with `bytes` = 2 give 0x1234; `value` has room for at
        // most 4.
        value |= std::uint32_t{static_cast<std::uint8_t>(in[at + i])} << (8 * i);
    }
    at += static_cast<std::size_t>(bytes);
    return true;
}

void PutU64(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    }
}

bool GetU64(const std::string& in, std::size_t& at, std::uint64_t& value)
{
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    if (!GetUnsigned(in, at, 4, low) || !GetUnsigned(in, at, 4, high)) {
        return false;
    }
    // The low half comes first, matching the byte order of PutU64.
    value = (std::uint64_t{high} << 32) | low;
    return true;
}

void PutDouble(std::string& out, double value)
{
    std::uint64_t bits = 0;
    // The bit pattern is copied, not converted, so the double read back is exactly the one
    // written.
    std::memcpy(&bits, &value, sizeof bits);
    PutU64(out, bits);
}

bool GetDouble(const std::string& in, std::size_t& at, double& value)
{
    std::uint64_t bits = 0;
    if (!GetU64(in, at, bits)) {
        return false;
    }
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

bool GetBytes(const std::string& in, std::size_t& at, std::size_t size, std::string& out)
{
    if (in.size() < at + size) {
        return false;
    }
    out = in.substr(at, size);
    at += size;
    return true;
}

// A new entry type must be added here as well, or DecodeEntries refuses the file that holds it.
bool KnownType(std::uint8_t type)
{
    return type == 'S' || type == 'H' || type == 'L' || type == 'E' || type == 'C';
}

}  // namespace

std::string EncodeStart(const StartBody& start)
{
    std::string body;
    // Two length bytes, low one first: a name of 300 characters gives 0x2c 0x01. The key needs no
    // length, since its size is fixed.
    body.push_back(static_cast<char>(start.logName.size() & 0xff));
    body.push_back(static_cast<char>((start.logName.size() >> 8) & 0xff));
    body += start.logName;
    body.append(reinterpret_cast<const char*>(start.publicKey.data()), start.publicKey.size());
    PutU32(body, start.recordSize);
    return body + EncodePrefix(start.prefix);
}

// On false, `start` may already hold some of the fields, so it must not be used.
bool DecodeStart(const std::string& body, StartBody& start)
{
    std::size_t at = 0;
    std::uint32_t nameLength = 0;
    std::string key;
    if (!GetUnsigned(body, at, 2, nameLength) || !GetBytes(body, at, nameLength, start.logName) ||
        !GetBytes(body, at, start.publicKey.size(), key) ||
        !GetUnsigned(body, at, 4, start.recordSize)) {
        return false;
    }
    std::memcpy(start.publicKey.data(), key.data(), key.size());
    return DecodePrefix(body.substr(at), start.prefix);
}

std::string EncodePrefix(const std::string& prefix)
{
    std::string body;
    PutU32(body, static_cast<std::uint32_t>(prefix.size()));
    return body + prefix;
}

bool DecodePrefix(const std::string& body, std::string& prefix)
{
    std::size_t at = 0;
    std::uint32_t size = 0;
    // The size must match the rest of the body exactly. DecodeStart and DecodeCorrection pass
    // their tail here, so extra bytes at the end make them fail too.
    return GetUnsigned(body, at, 4, size) && GetBytes(body, at, size, prefix) && at == body.size();
}

std::string EncodeCorrection(const CorrectionBody& correction)
{
    std::string body;
    PutDouble(body, correction.oldLeqCorrection);
    PutDouble(body, correction.oldLevelCorrection);
    PutDouble(body, correction.newLeqCorrection);
    PutDouble(body, correction.newLevelCorrection);
    PutU64(body, static_cast<std::uint64_t>(correction.utc));
    // Cut to 65535 bytes, the most that the two length bytes can state.
    const std::string program = correction.program.substr(0, 0xffff);
    body.push_back(static_cast<char>(program.size() & 0xff));
    body.push_back(static_cast<char>((program.size() >> 8) & 0xff));
    body += program;
    body.append(reinterpret_cast<const char*>(correction.chainBefore.data()),
                correction.chainBefore.size());
    return body + EncodePrefix(correction.prefix);
}

bool DecodeCorrection(const std::string& body, CorrectionBody& correction)
{
    std::size_t at = 0;
    std::uint64_t utc = 0;
    std::uint32_t programLength = 0;
    std::string chain;
    if (!GetDouble(body, at, correction.oldLeqCorrection) ||
        !GetDouble(body, at, correction.oldLevelCorrection) ||
        !GetDouble(body, at, correction.newLeqCorrection) ||
        !GetDouble(body, at, correction.newLevelCorrection) || !GetU64(body, at, utc) ||
        !GetUnsigned(body, at, 2, programLength) ||
        !GetBytes(body, at, programLength, correction.program) ||
        !GetBytes(body, at, correction.chainBefore.size(), chain)) {
        return false;
    }
    // Undoes the unsigned cast of EncodeCorrection, so a negative time survives the round trip.
    correction.utc = static_cast<std::int64_t>(utc);
    std::memcpy(correction.chainBefore.data(), chain.data(), chain.size());
    return DecodePrefix(body.substr(at), correction.prefix);
}

// A link appends one check byte for each record it covers; an End entry passes the count alone.
std::string EncodeCount(std::uint32_t count, const std::string& checks)
{
    std::string body;
    PutU32(body, count);
    return body + checks;
}

bool DecodeCount(const std::string& body, std::uint32_t& count, std::string& checks)
{
    std::size_t at = 0;
    if (!GetUnsigned(body, at, 4, count)) {
        return false;
    }
    // Everything after the count is taken as checks. Whether their number fits the count is left
    // to the caller.
    checks = body.substr(at);
    return true;
}

Digest EntryDigest(const Signature& previous, const SealEntry& entry, const Digest& chain)
{
    crypto_generichash_state state;
    // No key is used: the digest can be recomputed by anyone, and only the signature over it needs
    // the secret key.
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    crypto_generichash_update(&state, previous.data(), previous.size());
    const auto type = static_cast<std::uint8_t>(entry.type);
    crypto_generichash_update(&state, &type, 1);
    // The entry's own signature stays out of the digest, because it is made from it.
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(entry.body.data()),
                              entry.body.size());
    crypto_generichash_update(&state, chain.data(), chain.size());
    Digest digest{};
    crypto_generichash_final(&state, digest.data(), digest.size());
    return digest;
}

void SignEntry(SealEntry& entry, const Signature& previous, const Digest& chain,
               const SecretKey& key)
{
    const Digest digest = EntryDigest(previous, entry, chain);
    crypto_sign_detached(entry.signature.data(), nullptr, digest.data(), digest.size(), key.data());
}

bool EntrySignatureHolds(const SealEntry& entry, const Signature& previous, const Digest& chain,
                         const PublicKey& key)
{
    // `chain` must be the value at signing time: for a link the chain with its records already
    // folded in, for a correction the chain before it starts anew.
    const Digest digest = EntryDigest(previous, entry, chain);
    return crypto_sign_verify_detached(entry.signature.data(), digest.data(), digest.size(),
                                       key.data()) == 0;
}

// Hashes the old chain followed by the records. The split matters: two calls with 100 records each
// give another digest than one call with 200, so a chain has to be recomputed in the same blocks
// in which it was linked.
Digest ExtendChain(const Digest& chain, const std::uint8_t* records, std::size_t bytes)
{
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES);
    crypto_generichash_update(&state, chain.data(), chain.size());
    crypto_generichash_update(&state, records, bytes);
    Digest next{};
    crypto_generichash_final(&state, next.data(), next.size());
    return next;
}

std::uint8_t RecordCheck(std::uint64_t index, const std::uint8_t* record, std::size_t size)
{
    std::uint8_t key[crypto_shorthash_KEYBYTES] = {};
    // The index fills the first 8 bytes of the key, so a record's check depends on its position as
    // well as its bytes.
    std::memcpy(key, &index, sizeof index);
    std::uint8_t hash[crypto_shorthash_BYTES];
    crypto_shorthash(hash, record, size, key);
    // One byte is kept to keep links small; two different records share it about once in 256
    // cases. The chain, in contrast, covers the records in full.
    return hash[0];
}

std::string EncodeEntry(const SealEntry& entry)
{
    std::string bytes(1, static_cast<char>(entry.type));
    // The length lets a reader find the signature and the next entry: a 10-byte body takes 1 + 4 +
    // 10 bytes plus the signature.
    PutU32(bytes, static_cast<std::uint32_t>(entry.body.size()));
    bytes += entry.body;
    bytes.append(reinterpret_cast<const char*>(entry.signature.data()), entry.signature.size());
    return bytes;
}

// Returns the whole entries in file order. A file that ends inside an entry still gives true, with
// `truncated` set and the entries before it kept; a wrong tag, an unknown type or an oversized
// body gives false. Signatures are not checked here.
bool DecodeEntries(const std::string& bytes, std::vector<SealEntry>& entries, bool& truncated)
{
    entries.clear();
    truncated = false;
    if (bytes.size() < sizeof kSealTag ||
        std::memcmp(bytes.data(), kSealTag, sizeof kSealTag) != 0) {
        return false;
    }
    std::size_t at = sizeof kSealTag;
    while (at < bytes.size()) {
        const auto type = static_cast<std::uint8_t>(bytes[at]);
        if (!KnownType(type)) {
            return false;
        }
        std::size_t cursor = at + 1;
        std::uint32_t size = 0;
        SealEntry entry;
        std::string signature;
        if (!GetUnsigned(bytes, cursor, 4, size) || size > kMaxBodyBytes ||
            !GetBytes(bytes, cursor, size, entry.body) ||
            !GetBytes(bytes, cursor, entry.signature.size(), signature)) {
            truncated = true;
            // If the length itself was cut off, `size` is still 0 and this counts as truncation. A
            // stated length above 1 MiB gives false instead.
            return size <= kMaxBodyBytes;
        }
        entry.type = static_cast<EntryType>(type);
        std::memcpy(entry.signature.data(), signature.data(), signature.size());
        entries.push_back(std::move(entry));
        // Moves on only past a whole entry; `cursor` did the reading within it.
        at = cursor;
    }
    return true;
}

}  // namespace quorvant::seal
