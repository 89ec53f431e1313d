#pragma once

#include <string>
#include <string_view>

namespace quorvant {

// The signature a receiver checks a webhook body with: HMAC-SHA256 of the body under the hook's
// secret, in lower-case hex. The header carrying it reads "sha256=<hex>".
std::string WebhookSignature(std::string_view secret, std::string_view body);

}  // namespace quorvant
