#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace quorvant {

struct AlarmNotice;
struct HealthNotice;
class CProfileEvaluator;

// One line of the alarm list: a live alarm change, a warning, an episode of a log that was
// judged against its profile, or a change in the station's health (no value or limit then: its
// "rule" is what it is about and what the user is told).
struct AlarmRow {
    enum class State { Open, Reminder, Closed, Warning, LimitEpisode, WarningEpisode, Occurred };

    std::int64_t time = 0;    // seconds since 1970: the change, or an episode's first record
    std::int64_t until = -1;  // an episode's last record; -1 for live rows
    QString rule;
    double value = 0.0;  // the rule's value then, or an episode's peak
    double limit = 0.0;  // the limit (for a warning, the warning level) in force
    State state = State::Open;
    bool health = false;
};

// "open", "reminder", "closed: back to normal", "warning", "over the limit", "over the warning",
// "occurred".
QString AlarmStateText(AlarmRow::State state);
// Whether the row is one of being over the limit (as opposed to a warning or the end of one).
bool IsLimitState(AlarmRow::State state);

AlarmRow RowOfNotice(const AlarmNotice& notice);
AlarmRow RowOfHealth(const HealthNotice& notice);
// Every episode of every measured rule, limit and warning, in the order they began.
std::vector<AlarmRow> EpisodeRows(const CProfileEvaluator& evaluation, std::int64_t logStart);

}  // namespace quorvant
