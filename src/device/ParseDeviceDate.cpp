/*
 * Turns a device date text into a time_t by consuming it once from left to right. The scanner
 * holds a view that shrinks with each part taken, so the order of the calls in ParseDeviceDate is
 * the expected order of the fields. The helpers turn the parts into numbers for a tm structure,
 * which mktime converts.
 */
#include "device/ParseDeviceDate.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>

namespace quorvant {

namespace {

// Reads the device's texts left to right; every step stops at the end of the text.
class DateScanner {
public:
    explicit DateScanner(std::string_view text) : text_(text) {}

    void SkipPastFirstComma()
    {
        const std::size_t comma = text_.find(',');
        // Without a comma nothing is left to scan, so the later fields all come out empty and read
        // as 0.
        text_ = comma == std::string_view::npos ? std::string_view() : text_.substr(comma + 1);
    }
    void SkipBlanks()
    {
        // Space and control characters count as blanks; the cast keeps bytes from 0x80 up from
        // comparing as negative.
        while (!text_.empty() && static_cast<unsigned char>(text_.front()) < '!') {
            text_.remove_prefix(1);
        }
    }
    std::string_view Token()
    {
        std::size_t length = 0;
        while (length < text_.size() && static_cast<unsigned char>(text_[length]) >= '!') {
            ++length;
        }
        return Take(length);
    }
    std::string_view Take(std::size_t maxLength)
    {
        const std::string_view part = text_.substr(0, std::min(maxLength, text_.size()));
        text_.remove_prefix(part.size());
        return part;
    }
    void Skip(std::size_t count) { Take(count); }

private:
    std::string_view text_;
};

int Number(std::string_view digits)
{
    // atoi needs a terminating zero, which a view into the middle of a text lacks.
    const std::string copy(digits);
    return std::atoi(copy.c_str());
}

int MonthIndex(std::string_view token)
{
    static constexpr std::array<std::string_view, 12> kMonths = {
        "jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    if (token.size() < 3) {
        return 0;
    }
    // Three letters decide, in any case: "March" becomes "mar" and gives 2. An unknown month gives
    // 0, the same as January.
    std::string lower(token.substr(0, 3));
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (std::size_t i = 0; i < kMonths.size(); ++i) {
        if (kMonths[i] == lower) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

}  // namespace

std::time_t ParseDeviceDate(std::string_view text, bool withTime)
{
    if (!text.empty() && text.front() == '-') {
        return 0;
    }
    DateScanner scan(text);
    if (withTime) {
        scan.SkipPastFirstComma();
        scan.SkipBlanks();
    }
    std::tm fields{};
    fields.tm_mday = Number(scan.Token());
    scan.SkipBlanks();
    fields.tm_mon = MonthIndex(scan.Token());
    scan.SkipBlanks();
    // tm_year counts from 1900, so "2008" is stored as 108.
    fields.tm_year = Number(scan.Take(4)) - 1900;
    if (withTime) {
        scan.SkipBlanks();
        fields.tm_hour = Number(scan.Take(2));
        // Steps over the separator whatever it is: "14:30:15" gives 14, 30 and 15.
        scan.Skip(1);
        fields.tm_min = Number(scan.Take(2));
        scan.Skip(1);
        fields.tm_sec = Number(scan.Take(2));
    } else {
        // Read as standard time, noon stays on the same day even where summer time shows it an
        // hour later.
        fields.tm_hour = 12;
    }
    fields.tm_isdst = 0;
    return std::mktime(&fields);
}

}  // namespace quorvant
