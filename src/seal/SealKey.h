#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace quorvant::seal {

using PublicKey = std::array<std::uint8_t, 32>;
using SecretKey = std::array<std::uint8_t, 64>;

// A station's signing key pair.
struct SealKeyPair {
    PublicKey publicKey{};
    SecretKey secretKey{};
};

// Reads the secret key in `path`, or makes a new pair there (mode 600) when there is no file
// yet; either way the public key is written beside it as `path`.pub unless that file holds it
// already. A key file that others may read is refused. False with the reason in `error`.
bool LoadOrCreateSealKey(const std::string& path, SealKeyPair& key, std::string& error);

// A new key pair; false when the signing library cannot be started.
bool MakeSealKey(SealKeyPair& key);
// The secret key as text for a key store, and back (the public key follows from it).
std::string SecretKeyText(const SealKeyPair& key);
bool SealKeyFromText(const std::string& text, SealKeyPair& key);

// Reads a public key file as LoadOrCreateSealKey writes it.
bool ReadPublicKeyFile(const std::string& path, PublicKey& key, std::string& error);

// What a reader of a report compares: 32 hex digits of the key's hash in groups of four.
std::string KeyFingerprint(const PublicKey& key);

}  // namespace quorvant::seal
