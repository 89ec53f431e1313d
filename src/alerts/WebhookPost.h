#pragma once

#include <cstddef>
#include <string>

namespace quorvant {

// Where and how alerts are posted.
struct WebhookTarget {
    std::string url;     // http:// or https://
    std::string secret;  // signs each body; never sent itself
    std::string caFile;  // a CA bundle for a receiver with its own certificate; empty: the system's
};

// A secret shorter than this is too easily guessed to sign with.
inline constexpr std::size_t kShortestWebhookSecret = 16;
// Alerts are posted over http:// or https:// only.
bool IsWebhookAddress(const std::string& url);

// Posts one JSON body, signed, with `deliveryId` so that a receiver can drop an alert it already
// has (an alert whose answer was lost is posted again). True on a 2xx answer; else `error` says
// what went wrong. Certificates are always verified. Bounded in time: a receiver that does not
// answer costs at most `timeoutMs`.
bool PostWebhook(const WebhookTarget& target, const std::string& body,
                 const std::string& deliveryId, long timeoutMs, std::string& error);

}  // namespace quorvant
