/*
 * Keeps a station's Ed25519 key pair on disk as hex text and converts keys to and from that text
 * with libsodium. LoadOrCreateSealKey starts the library, reads the secret key file or creates it,
 * and in both cases ends by publishing the public half beside it. New files go through one helper
 * that refuses an existing path, so a stale public key is replaced through a second file and a
 * rename. The functions that touch files report failure as false with a reason in the caller's
 * string.
 */
#include "seal/SealKey.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

#include "core/RegularFile.h"

namespace quorvant::seal {

namespace {

constexpr std::size_t kMaxKeyFileBytes = 4096;

template <std::size_t N>
std::string Hex(const std::array<std::uint8_t, N>& bytes)
{
    // sodium_bin2hex also writes a closing NUL and needs room for it, so the string is one longer
    // than its digits until pop_back drops that byte.
    std::string text(2 * N + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes.data(), N);
    text.pop_back();
    return text;
}

template <std::size_t N>
bool FromHex(std::string_view text, std::array<std::uint8_t, N>& bytes)
{
    // Key files end in a newline, which has to go before the exact length test: a 32-byte key
    // needs 64 digits, no more and no fewer.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    std::size_t length = 0;
    return text.size() == 2 * N &&
           sodium_hex2bin(bytes.data(), N, text.data(), text.size(), nullptr, &length, nullptr) ==
               0 &&
           length == N;
}

// Writes a new file only: an existing one (or a link planted in its place) is never followed.
bool WriteNewFile(const std::string& path, const std::string& text, mode_t mode, std::string& error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    // A short write counts as a failure. The fsync puts the text on disk before PublishPublicKey
    // may rename the file over the old one.
    const bool written =
        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
        ::fsync(fd) == 0;
    if (!written) {
        // Read before close, which may set errno itself.
        error = path + ": " + std::strerror(errno);
    }
    ::close(fd);
    return written;
}

// Writes the public key file unless it already holds this key. One left from an earlier key
// (the secret key file was made anew) is replaced: verifiers given it would otherwise call every
// new log altered. The new text is written beside it and renamed over it, so a link planted in
// its place is replaced, not followed.
bool PublishPublicKey(const std::string& publicPath, const PublicKey& publicKey, std::string& error)
{
    PublicKey published{};
    std::string ignored;
    struct stat status {};
    // lstat, not stat: a link whose target is missing still counts as existing and so takes the
    // replacing path below.
    const bool exists = ::lstat(publicPath.c_str(), &status) == 0;
    if (exists && ReadPublicKeyFile(publicPath, published, ignored) && published == publicKey) {
        return true;
    }
    const std::string text = Hex(publicKey) + "\n";
    const mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
    if (!exists) {
        return WriteNewFile(publicPath, text, mode, error);
    }
    // A leftover from an interrupted run is removed first, since WriteNewFile would refuse to open
    // over it. Being in the same directory, the new file can be renamed into place in one step.
    const std::string fresh = publicPath + ".new";
    ::unlink(fresh.c_str());
    if (!WriteNewFile(fresh, text, mode, error)) {
        return false;
    }
    if (::rename(fresh.c_str(), publicPath.c_str()) != 0) {
        error = publicPath + ": " + std::strerror(errno);
        ::unlink(fresh.c_str());
        return false;
    }
    return true;
}

bool CreateKey(const std::string& path, SealKeyPair& key, std::string& error)
{
    // The result needs no check here: LoadOrCreateSealKey, the only caller, has already started
    // the library.
    MakeSealKey(key);
    return WriteNewFile(path, SecretKeyText(key) + "\n", S_IRUSR | S_IWUSR, error);
}

bool ReadKey(const std::string& path, SealKeyPair& key, std::string& error)
{
    std::string text;
    if (!ReadPrivateFile(path, kMaxKeyFileBytes, text, error)) {
        error = "the seal key " + path + " " + error;
        return false;
    }
    if (!SealKeyFromText(text, key)) {
        error = "the seal key " + path + " is not a key this program made";
        return false;
    }
    return true;
}

}  // namespace

bool MakeSealKey(SealKeyPair& key)
{
    if (sodium_init() < 0) {
        return false;
    }
    crypto_sign_keypair(key.publicKey.data(), key.secretKey.data());
    return true;
}

std::string SecretKeyText(const SealKeyPair& key)
{
    return Hex(key.secretKey);
}

bool SealKeyFromText(const std::string& text, SealKeyPair& key)
{
    if (sodium_init() < 0 || !FromHex(text, key.secretKey)) {
        return false;
    }
    // In libsodium's 64-byte Ed25519 secret key the last 32 bytes are the public key, so the text
    // of the secret key alone restores the pair.
    crypto_sign_ed25519_sk_to_pk(key.publicKey.data(), key.secretKey.data());
    return true;
}

bool LoadOrCreateSealKey(const std::string& path, SealKeyPair& key, std::string& error)
{
    if (sodium_init() < 0) {
        error = "the signing library cannot be started";
        return false;
    }
    struct stat status {};
    // A link with no target counts as existing, so it leads to ReadKey and never to a new key
    // being made.
    const bool exists = ::lstat(path.c_str(), &status) == 0;
    if (!(exists ? ReadKey(path, key, error) : CreateKey(path, key, error))) {
        return false;
    }
    return PublishPublicKey(path + ".pub", key.publicKey, error);
}

bool ReadPublicKeyFile(const std::string& path, PublicKey& key, std::string& error)
{
    std::string text;
    if (!ReadRegularFile(path, kMaxKeyFileBytes, text, error)) {
        error = path + " " + error;
        return false;
    }
    if (!FromHex(text, key)) {
        error = path + " is not a public seal key";
        return false;
    }
    return true;
}

std::string KeyFingerprint(const PublicKey& key)
{
    // 16 hash bytes give 32 hex digits, hence eight groups of four joined by seven colons, 39
    // characters in all.
    std::array<std::uint8_t, 16> hash{};
    crypto_generichash(hash.data(), hash.size(), key.data(), key.size(), nullptr, 0);
    const std::string hex = Hex(hash);
    std::string grouped;
    for (std::size_t i = 0; i < hex.size(); i += 4) {
        grouped += (i == 0 ? "" : ":") + hex.substr(i, 4);
    }
    return grouped;
}

}  // namespace quorvant::seal
