/*
 * Turns the JSON text of a limit profile into rules and refuses whatever does not fit the format.
 * ReadLimitProfile parses the text and hands the root to a ProfileReader, which walks down from
 * the profile to its rules and on to their windows, levels and schedules. The first check that
 * fails writes the message and returns false, and its callers stop there, so a later check does
 * not overwrite it. Schedules leave the reader sorted by time, which LevelsAt relies on when it
 * picks the levels for a time of day.
 */
#include "limits/LimitProfile.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "limits/JsonReader.h"

namespace quorvant {

namespace {

constexpr std::int32_t kSecondsPerDay = 86400;
// A sliding window longer than a month describes no regulation we know of and would only hold
// memory; "whole" is the window for a whole event.
constexpr double kLongestSlidingWindow = 31.0 * kSecondsPerDay;

// Pairs the spelling used in a profile with its enum value. ReadMetric searches by name and
// MetricName by value, so a new metric needs a row here, and the list in ReadMetric's message has
// to follow.
struct NamedMetric {
    const char* name;
    LimitMetric metric;
};
constexpr NamedMetric kMetrics[] = {{"LAeq", LimitMetric::LAeq},
                                    {"LCeq", LimitMetric::LCeq},
                                    {"Lmax", LimitMetric::Lmax},
                                    {"LCpeak", LimitMetric::LCpeak}};

// The same pairing for window kinds, searched by ReadWindowKind and WindowKindName; the message in
// ReadWindowKind repeats these names.
struct NamedWindow {
    const char* name;
    WindowKind kind;
};
constexpr NamedWindow kWindows[] = {{"sliding", WindowKind::Sliding},
                                    {"blocks", WindowKind::Blocks},
                                    {"whole", WindowKind::Whole},
                                    {"record", WindowKind::Record}};

// Reads one profile, remembering where it is so that each message names the field.
class ProfileReader {
public:
    // Keeps a reference, so the caller's string must outlive the reader.
    explicit ProfileReader(std::string& error) : m_error(error) {}

    // Unknown keys are checked before fields are read, so a misspelt "nmae" is reported as unknown
    // rather than as a missing name. On failure the profile keeps what was read so far, including
    // the rules before the bad one.
    bool Read(const JsonValue& root, LimitProfile& profile)
    {
        if (!IsObject(root, "the profile") ||
            !OnlyKeys(root, "the profile", {"name", "source", "rules"}) ||
            !Text(root, "name", "name", true, profile.name) ||
            !Text(root, "source", "source", false, profile.source)) {
            return false;
        }
        const JsonValue* rules = root.Member("rules");
        if (rules == nullptr || rules->kind != JsonValue::Kind::Array || rules->items.empty()) {
            // A missing list has no line of its own, so the message then points to where the
            // profile object starts.
            return Fail(rules != nullptr ? *rules : root, "rules",
                        "must be a list of at least one rule");
        }
        for (std::size_t i = 0; i < rules->items.size(); ++i) {
            LimitRule rule;
            // The index counts from 0 and becomes the prefix of every field below it: the second
            // rule's limit is reported as "rules[1].limit".
            if (!ReadRule(rules->items[i], "rules[" + std::to_string(i) + "]", rule)) {
                return false;
            }
            profile.rules.push_back(std::move(rule));
        }
        return true;
    }

private:
    bool Fail(const JsonValue& at, const std::string& field, const std::string& what)
    {
        m_error = "line " + std::to_string(at.line) + ": " + field + ": " + what;
        return false;
    }

    bool IsObject(const JsonValue& value, const std::string& field)
    {
        return value.kind == JsonValue::Kind::Object || Fail(value, field, "must be an object");
    }

    // Compares keys exactly, case included, and stops at the first one outside the list. The
    // message carries the line of that key's value.
    bool OnlyKeys(const JsonValue& object, const std::string& field,
                  std::initializer_list<const char*> allowed)
    {
        for (const auto& [key, value] : object.members) {
            const bool known = std::any_of(allowed.begin(), allowed.end(),
                                           [&](const char* name) { return key == name; });
            if (!known) {
                return Fail(value, field, "unknown key \"" + key + "\"");
            }
        }
        return true;
    }

    static std::string Path(const std::string& parent, const char* key)
    {
        return parent.empty() ? std::string(key) : parent + "." + key;
    }

    // An absent optional text leaves out as it was and counts as success. An empty text is refused
    // only where the text is required, so "source" may be empty but "name" may not.
    bool Text(const JsonValue& object, const char* key, const std::string& field, bool required,
              std::string& out)
    {
        const JsonValue* value = object.Member(key);
        if (value == nullptr) {
            return !required || Fail(object, field, "is missing");
        }
        if (value->kind != JsonValue::Kind::String || (required && value->text.empty())) {
            return Fail(*value, field, "must be a text");
        }
        out = value->text;
        return true;
    }

    // The optional result lets a caller tell an absent number from a given 0. On success with
    // required set, out holds a value and may be dereferenced.
    bool Number(const JsonValue& object, const char* key, const std::string& field, bool required,
                std::optional<double>& out)
    {
        const JsonValue* value = object.Member(key);
        if (value == nullptr) {
            return !required || Fail(object, field, "is missing");
        }
        if (value->kind != JsonValue::Kind::Number) {
            return Fail(*value, field, "must be a number");
        }
        out = value->number;
        return true;
    }

    // Serves both a rule's own levels and each schedule entry, so an entry must bring its own
    // limit; nothing is inherited from the rule.
    bool Levels(const JsonValue& object, const std::string& parent, LimitLevels& levels)
    {
        std::optional<double> limit;
        if (!Number(object, "limit", Path(parent, "limit"), true, limit) ||
            !Number(object, "warning", Path(parent, "warning"), false, levels.warning)) {
            return false;
        }
        levels.limit = *limit;
        // Equal levels pass: with a limit of 99 a warning of 99 is accepted, 99.5 is not.
        if (levels.warning && *levels.warning > levels.limit) {
            return Fail(*object.Member("warning"), Path(parent, "warning"),
                        "must not be above the limit");
        }
        return true;
    }

    // An absent key keeps the default already in out, such as 1.0 dB for hysteresis; a given 0
    // replaces it.
    bool NonNegative(const JsonValue& object, const char* key, const std::string& parent,
                     double& out)
    {
        std::optional<double> value;
        if (!Number(object, key, Path(parent, key), false, value)) {
            return false;
        }
        if (value && *value < 0.0) {
            return Fail(*object.Member(key), Path(parent, key), "must not be negative");
        }
        out = value.value_or(out);
        return true;
    }

    // The name must match the table exactly, so "laeq" is refused.
    bool ReadMetric(const JsonValue& rule, const std::string& field, LimitMetric& metric)
    {
        std::string name;
        if (!Text(rule, "metric", Path(field, "metric"), true, name)) {
            return false;
        }
        for (const NamedMetric& known : kMetrics) {
            if (name == known.name) {
                metric = known.metric;
                return true;
            }
        }
        // Member cannot return null here, because Text has just found the required key.
        return Fail(*rule.Member("metric"), Path(field, "metric"),
                    "\"" + name + "\" is not one of LAeq, LCeq, Lmax, LCpeak");
    }

    // Has to run before ReadWindowSeconds, which decides by this kind whether a length is required
    // or forbidden.
    bool ReadWindowKind(const JsonValue& window, const std::string& field, WindowKind& kind)
    {
        std::string name;
        if (!Text(window, "kind", Path(field, "kind"), true, name)) {
            return false;
        }
        for (const NamedWindow& known : kWindows) {
            if (name == known.name) {
                kind = known.kind;
                return true;
            }
        }
        return Fail(*window.Member("kind"), Path(field, "kind"),
                    "\"" + name + "\" is not one of sliding, blocks, whole, record");
    }

    // Expects out.kind to be set already. Whole and record windows refuse a length instead of
    // ignoring it, and their seconds stay 0.
    bool ReadWindowSeconds(const JsonValue& window, const std::string& field, RuleWindow& out)
    {
        const bool timed = out.kind == WindowKind::Sliding || out.kind == WindowKind::Blocks;
        const JsonValue* seconds = window.Member("seconds");
        if (!timed) {
            return seconds == nullptr ||
                   Fail(*seconds, Path(field, "seconds"), "belongs only to sliding and blocks");
        }
        std::optional<double> value;
        if (!Number(window, "seconds", Path(field, "seconds"), true, value)) {
            return false;
        }
        // Fractions such as 1.5 are refused, not rounded. The upper bound of 2678400 s fits the
        // 32-bit field, and the lower bound of 1 keeps the remainder below from dividing by zero.
        if (*value < 1.0 || *value != std::floor(*value) || *value > kLongestSlidingWindow) {
            return Fail(*seconds, Path(field, "seconds"),
                        "must be a whole number of seconds from 1 to 31 days");
        }
        out.seconds = static_cast<std::uint32_t>(*value);
        // Blocks must fill a day evenly: 1800 s gives 48 blocks and passes, 7 s leaves a remainder
        // of 6 and is refused. This also limits blocks to one day, since 172800 s leaves a
        // remainder of 86400.
        if (out.kind == WindowKind::Blocks && kSecondsPerDay % out.seconds != 0) {
            return Fail(*seconds, Path(field, "seconds"),
                        "must divide a day (86400 s) for blocks aligned to the clock");
        }
        return true;
    }

    // Needs the rule's metric, so ReadRule has to read that first.
    bool ReadWindow(const JsonValue& rule, const std::string& parent, LimitMetric metric,
                    RuleWindow& out)
    {
        const std::string field = Path(parent, "window");
        const JsonValue* window = rule.Member("window");
        if (window == nullptr) {
            return Fail(rule, field, "is missing");
        }
        if (!IsObject(*window, field) || !OnlyKeys(*window, field, {"kind", "seconds"}) ||
            !ReadWindowKind(*window, field, out.kind) || !ReadWindowSeconds(*window, field, out)) {
            return false;
        }
        const bool energy = metric == LimitMetric::LAeq || metric == LimitMetric::LCeq;
        // Both sides are equal exactly in the two forbidden pairings: an Leq with the record
        // window (true and true), and Lmax or LCpeak with any other window (false and false).
        if (energy == (out.kind == WindowKind::Record)) {
            return Fail(*window, Path(field, "kind"),
                        energy ? "an Leq needs a sliding, blocks or whole window"
                               : "Lmax and LCpeak take the record window");
        }
        return true;
    }

    bool ReadClockTime(const JsonValue& entry, const std::string& field, std::int32_t& second)
    {
        std::string text;
        if (!Text(entry, "from", Path(field, "from"), true, text)) {
            return false;
        }
        const bool shaped = text.size() == 5 && text[2] == ':' &&
                            std::all_of(text.begin(), text.end(),
                                        [](char c) { return (c >= '0' && c <= '9') || c == ':'; });
        // A text of another shape gives -1, so the range check below refuses it with the same
        // message as an hour of 24.
        const int hours = shaped ? std::stoi(text.substr(0, 2)) : -1;
        const int minutes = shaped ? std::stoi(text.substr(3, 2)) : -1;
        if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) {
            return Fail(*entry.Member("from"), Path(field, "from"),
                        "must be a local time \"HH:MM\"");
        }
        // "22:30" becomes 22 * 3600 + 30 * 60 = 81000. The largest result is 86340, for "23:59".
        second = hours * 3600 + minutes * 60;
        return true;
    }

    // An absent schedule is fine and leaves the vector empty, which makes LevelsAt use the rule's
    // own levels. A list that is present but empty is refused.
    bool ReadSchedule(const JsonValue& rule, const std::string& parent,
                      std::vector<ScheduleEntry>& schedule)
    {
        const std::string field = Path(parent, "schedule");
        const JsonValue* list = rule.Member("schedule");
        if (list == nullptr) {
            return true;
        }
        if (list->kind != JsonValue::Kind::Array || list->items.empty()) {
            return Fail(*list, field, "must be a list of at least one entry");
        }
        for (std::size_t i = 0; i < list->items.size(); ++i) {
            const JsonValue& item = list->items[i];
            const std::string itemField = field + "[" + std::to_string(i) + "]";
            ScheduleEntry entry;
            if (!IsObject(item, itemField) ||
                !OnlyKeys(item, itemField, {"from", "limit", "warning"}) ||
                !ReadClockTime(item, itemField, entry.fromSecond) ||
                !Levels(item, itemField, entry.levels)) {
                return false;
            }
            // Two entries at one time would leave it to the sort which of them applies. The check
            // runs before sorting, so the message can still name the entry by its place in the
            // file.
            for (const ScheduleEntry& earlier : schedule) {
                if (earlier.fromSecond == entry.fromSecond) {
                    return Fail(item, Path(itemField, "from"), "the same time is given twice");
                }
            }
            schedule.push_back(entry);
        }
        // A file may list its entries in any order, but LevelsAt takes the last match and falls
        // back to the back of the vector, so both need ascending times.
        std::sort(schedule.begin(), schedule.end(),
                  [](const ScheduleEntry& a, const ScheduleEntry& b) {
                      return a.fromSecond < b.fromSecond;
                  });
        return true;
    }

    // The && chain fixes the order and stops at the first failure. The metric has to come before
    // the window, whose kind is checked against it. The rule must arrive freshly constructed,
    // because absent optional fields keep what it holds.
    bool ReadRule(const JsonValue& value, const std::string& field, LimitRule& rule)
    {
        return IsObject(value, field) &&
               OnlyKeys(value, field,
                        {"name", "metric", "window", "limit", "warning", "min_duration",
                         "hysteresis", "schedule"}) &&
               Text(value, "name", Path(field, "name"), true, rule.name) &&
               ReadMetric(value, field, rule.metric) &&
               ReadWindow(value, field, rule.metric, rule.window) &&
               Levels(value, field, rule.levels) &&
               NonNegative(value, "min_duration", field, rule.minDuration) &&
               NonNegative(value, "hysteresis", field, rule.hysteresis) &&
               ReadSchedule(value, field, rule.schedule);
    }

    std::string& m_error;
};

}  // namespace

// The reference points into this rule and becomes invalid when the rule is destroyed or its
// schedule changes.
const LimitLevels& LimitRule::LevelsAt(std::int32_t secondOfDay) const
{
    if (schedule.empty()) {
        return levels;
    }
    // Starts from the day's last entry, which carries over midnight. With entries at 07:00 and
    // 22:00, 03:00 (10800) matches neither and keeps the 22:00 levels, while 12:00 (43200) moves
    // on to the 07:00 entry.
    const ScheduleEntry* inForce = &schedule.back();
    for (const ScheduleEntry& entry : schedule) {
        if (entry.fromSecond <= secondOfDay) {
            inForce = &entry;
        }
    }
    return inForce->levels;
}

bool ReadLimitProfile(std::string_view text, LimitProfile& profile, std::string& error)
{
    // Clears the caller's profile first, so rules from an earlier read do not mix with the new
    // ones; it stays cleared if the JSON does not parse.
    profile = LimitProfile{};
    JsonValue root;
    if (!ParseJson(text, root, error)) {
        return false;
    }
    return ProfileReader(error).Read(root, profile);
}

// Gives the spelling ReadMetric accepts, or an empty string for a value outside the table. The
// pointer refers to a literal and needs no freeing.
const char* MetricName(LimitMetric metric)
{
    for (const NamedMetric& known : kMetrics) {
        if (known.metric == metric) {
            return known.name;
        }
    }
    return "";
}

const char* WindowKindName(WindowKind kind)
{
    for (const NamedWindow& known : kWindows) {
        if (known.kind == kind) {
            return known.name;
        }
    }
    return "";
}

}  // namespace quorvant
