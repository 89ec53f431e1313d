/*
 * Signs a webhook body with libsodium's HMAC-SHA256 in its streaming form, which takes a secret of
 * any length.
 */
#include "alerts/WebhookSignature.h"

#include <sodium.h>

namespace quorvant {

std::string WebhookSignature(std::string_view secret, std::string_view body)
{
    // Repeated calls are harmless: sodium_init returns 1 when the library is already initialised.
    if (sodium_init() < 0) {
        return {};
    }
    crypto_auth_hmacsha256_state state;
    crypto_auth_hmacsha256_init(&state, reinterpret_cast<const unsigned char*>(secret.data()),
                                secret.size());
    crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(body.data()),
                                  body.size());
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_final(&state, mac);
    // Two digits for each of the 32 bytes and the closing null: 65 characters.
    char hex[2 * crypto_auth_hmacsha256_BYTES + 1];
    sodium_bin2hex(hex, sizeof hex, mac, sizeof mac);
    sodium_memzero(&state, sizeof state);
    return hex;
}

}  // namespace quorvant
