/*
 * Supplies the Swedish dates, clock texts and equipment labels of the report. SwedishDate also
 * goes into the word table, so equipment lines can date in the same style.
 */
#include "report/SwedishTexts.h"

#include "leq/LogTimeText.h"
#include "report/EquipmentLines.h"
#include "report/ReportTexts.h"

namespace quorvant {

namespace {

// Indexed by CalendarDate::month, which counts from 0.
constexpr const char* kSwedishMonths[12] = {"Januari",   "Februari", "Mars",     "April",
                                            "Maj",       "Juni",     "Juli",     "Augusti",
                                            "September", "Oktober",  "November", "December"};
constexpr std::size_t kHoursAndMinutes = 5;  // "hh:mm" of "hh:mm:ss"

}  // namespace

std::string SwedishDate(std::int64_t absoluteTime)
{
    CalendarDate date;
    if (!LocalDate(absoluteTime, date)) {
        return "<ERROR>";
    }
    return FormatText("%u %s %u", date.day, kSwedishMonths[date.month], date.year);
}

std::string ClockMinutes(std::int64_t absoluteTime)
{
    const std::string clock = FormatLogTime(absoluteTime, false, false, 0);
    // A text of five characters or fewer passes unchanged.
    return clock.size() > kHoursAndMinutes ? clock.substr(0, kHoursAndMinutes) : clock;
}

std::string ClockSpan(std::int64_t start, std::int64_t lastSecond)
{
    // Takes the last second inside a block: 10:00:00 to 10:14:59 reads "10:00 - 10:15".
    return ClockMinutes(start) + " - " + ClockMinutes(lastSecond + 1);
}

// The entries are matched by position, so their order must follow the fields of EquipmentWords.
// The sound-card entry is a printf format whose conversions must keep their types and order.
const EquipmentWords kSwedishEquipmentWords = {
    "Mikrofon & klass:",
    "<Ospecificerad>",
    "Klass 1",
    "Klass 2",
    "Okänd klass",
    "Mik. känslighet:",
    "Mik. kalibreringsdatum:",
    "Mik. känslighets diff:",
    "Mik. verifikationdatum:",
    "<Okänt>",
    "Ljudkort:",
    "%s [%.1lfkHz, %ubitar]",
    "Ljudkortskalibrering:",
    "Mik. förstärkning:",
    "Loggningsenhet:",
    SwedishDate,
};

}  // namespace quorvant
