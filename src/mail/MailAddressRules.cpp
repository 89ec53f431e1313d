/*
 * Checks server and address texts and turns a To text into the header and envelope recipients of a
 * mail. The functions share no state and can be called in any order. Two splitters stand side by
 * side: SplitAddressList feeds the validity check of a list, while SenderItems feeds
 * TakeRecipients, which reduces each kept item to its mailbox.
 */
#include "mail/MailAddressRules.h"

#include <algorithm>

namespace quorvant {

namespace {

constexpr std::size_t kShortestServerName = 3;
constexpr std::size_t kShortestRecipientItem = 3;

bool IsBlankOrControl(char c)
{
    // Where char is signed, Windows-1252 letters above 127 are negative; without the cast they
    // would be cut like blanks.
    return static_cast<unsigned char>(c) <= 32;
}

bool IsSeparator(char c)
{
    return c == ',' || c == ';';
}

// The first "." is followed by something other than another ".".
bool FirstDotIsFollowed(std::string_view text)
{
    const std::size_t dot = text.find('.');
    return dot != std::string_view::npos && dot + 1 < text.size() && text[dot + 1] != '.';
}

// The items of the To text as the sender counts and takes them: blanks before an item are
// skipped, an item ends at the next "," or ";".
std::vector<std::string> SenderItems(std::string_view to)
{
    std::vector<std::string> items;
    std::size_t at = 0;
    while (at < to.size()) {
        while (at < to.size() && to[at] == ' ') {
            ++at;
        }
        // The last item has no separator after it; min turns npos into the end of the text, and
        // stepping to end + 1 then ends the loop.
        const std::size_t end = std::min(to.find_first_of(",;", at), to.size());
        std::string item = TrimControlAndBlank(to.substr(at, end - at));
        if (!item.empty()) {
            items.push_back(std::move(item));
        }
        at = end + 1;
    }
    return items;
}

}  // namespace

std::string TrimControlAndBlank(std::string_view text)
{
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlankOrControl);
    // base() of the reverse search is one past the last kept character. In a text of blanks only,
    // first is the end and last the beginning, so the result is empty.
    const auto last = std::find_if_not(text.rbegin(), text.rend(), IsBlankOrControl).base();
    return first < last ? std::string(first, last) : std::string();
}

bool IsValidServerName(std::string_view server)
{
    return server.size() >= kShortestServerName && server.find('@') == std::string_view::npos &&
           server.find('.') != 0 && FirstDotIsFollowed(server);
}

bool IsValidAddress(std::string_view address)
{
    const std::size_t at = address.find('@');
    return !address.empty() && address.front() != '@' && at != std::string_view::npos &&
           address.find('@', at + 1) == std::string_view::npos && at + 1 < address.size() &&
           FirstDotIsFollowed(address);
}

std::vector<std::string> SplitAddressList(std::string_view list)
{
    std::vector<std::string> items;
    std::size_t at = 0;
    while (at < list.size()) {
        while (at < list.size() && (list[at] == ' ' || IsSeparator(list[at]))) {
            ++at;
        }
        if (at >= list.size()) {
            break;
        }
        const std::size_t end = std::min(list.find_first_of(",;", at), list.size());
        items.emplace_back(list.substr(at, end - at));
        // Stays on the separator, which the skip loop of the next round consumes, so "a;;b" gives
        // two items. Blanks before a separator remain in the item.
        at = end;
    }
    return items;
}

bool IsValidAddressList(std::string_view list)
{
    const std::vector<std::string> items = SplitAddressList(list);
    return !items.empty() && std::all_of(items.begin(), items.end(), [](const std::string& item) {
        return IsValidAddress(TrimControlAndBlank(item));
    });
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

std::string StripLineBreaks(std::string_view text)
{
    std::string stripped;
    stripped.reserve(text.size());
    std::copy_if(text.begin(), text.end(), std::back_inserter(stripped),
                 [](char c) { return c != '\r' && c != '\n'; });
    return stripped;
}

std::string EnvelopeAddress(std::string_view address)
{
    const std::size_t open = address.find('<');
    const std::size_t close = address.find('>', open == std::string_view::npos ? 0 : open);
    if (open != std::string_view::npos && close != std::string_view::npos) {
        return TrimControlAndBlank(address.substr(open + 1, close - open - 1));
    }
    return TrimControlAndBlank(address);
}

Recipients TakeRecipients(std::string_view to)
{
    Recipients recipients;
    const std::vector<std::string> items = SenderItems(to);
    if (items.size() < 2) {
        recipients.toHeader = TrimControlAndBlank(to);
        for (const std::string& item : items) {
            recipients.envelope.push_back(EnvelopeAddress(item));
        }
        return recipients;
    }
    for (const std::string& item : items) {
        if (item.size() < kShortestRecipientItem) {
            continue;
        }
        if (recipients.toHeader.empty()) {
            recipients.toHeader = item;
        } else {
            recipients.cc.push_back(item);
        }
        recipients.envelope.push_back(EnvelopeAddress(item));
    }
    return recipients;
}

}  // namespace quorvant
