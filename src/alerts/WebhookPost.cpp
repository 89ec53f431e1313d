/*
 * Sends one JSON body by HTTP POST through libcurl and turns the outcome into true or a readable
 * reason. PostWebhook checks the address and the CA file before it creates a handle, builds the
 * headers with the signature of the same body, and counts only a 2xx answer as delivered. The
 * handle and the header list free themselves on every return.
 */
#include "alerts/WebhookPost.h"

#include <curl/curl.h>

#include <memory>

#include "alerts/WebhookSignature.h"
#include "core/RegularFile.h"

namespace quorvant {

namespace {

struct CurlCleanup {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct HeaderListCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The answer's body is of no interest; reading it keeps the connection orderly.
size_t DiscardAnswer(char*, size_t size, size_t count, void*)
{
    // Reporting fewer bytes than were given would make libcurl abort the transfer with a write
    // error.
    return size * count;
}

bool IsWebAddress(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

}  // namespace

bool IsWebhookAddress(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

bool PostWebhook(const WebhookTarget& target, const std::string& body,
                 const std::string& deliveryId, long timeoutMs, std::string& error)
{
    if (!IsWebAddress(target.url)) {
        error = "the webhook address must begin with http:// or https://";
        return false;
    }
    if (!IsRegularOrMissing(target.caFile)) {
        error = "the CA certificate file " + target.caFile + " is not a regular file";
        return false;
    }
    std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl) {
        error = "the HTTP client could not be started";
        return false;
    }
    std::unique_ptr<curl_slist, HeaderListCleanup> headers;
    for (const std::string& line :
         {std::string("Content-Type: application/json"),
          "X-Quorvant-Signature: sha256=" + WebhookSignature(target.secret, body),
          "X-Quorvant-Delivery: " + deliveryId, std::string("Expect:")}) {
        // Appending returns the list's head, which takes over ownership again. The bare "Expect:"
        // stops libcurl from sending that header and waiting for a 100 answer.
        headers.reset(curl_slist_append(headers.release(), line.c_str()));
    }
    char reason[CURL_ERROR_SIZE] = {};
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, target.url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, reason);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!target.caFile.empty()) {
        curl_easy_setopt(c, CURLOPT_CAINFO, target.caFile.c_str());
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // libcurl does not copy the body, which must stay unchanged until the transfer ends; the
    // explicit size lets it hold null bytes.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &DiscardAnswer);
    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK) {
        error = reason[0] != '\0' ? reason : curl_easy_strerror(result);
        return false;
    }
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300) {
        error = "the receiver answered HTTP " + std::to_string(status);
        return false;
    }
    return true;
}

}  // namespace quorvant
