/*
 * Builds alarm list rows from live notices, health notices and the episodes of a log judged
 * against its profile. The converters map each source's kind onto AlarmRow::State, from which the
 * wording and the limit test are then derived. Live rows keep the default end of -1, while episode
 * rows carry both ends, shifted from log-relative to absolute time. No state is shared between the
 * functions.
 */
#include "app/services/AlarmRows.h"

#include <algorithm>

#include "alerts/AlarmMessage.h"
#include "limits/CProfileEvaluator.h"

namespace quorvant {

QString AlarmStateText(AlarmRow::State state)
{
    switch (state) {
        case AlarmRow::State::Open:
            return QStringLiteral("open");
        case AlarmRow::State::Reminder:
            return QStringLiteral("reminder");
        case AlarmRow::State::Closed:
            return QStringLiteral("closed: back to normal");
        case AlarmRow::State::Warning:
            return QStringLiteral("warning");
        case AlarmRow::State::LimitEpisode:
            return QStringLiteral("over the limit");
        case AlarmRow::State::WarningEpisode:
            return QStringLiteral("over the warning");
        case AlarmRow::State::Occurred:
            return QStringLiteral("occurred");
    }
    return {};
}

bool IsLimitState(AlarmRow::State state)
{
    return state == AlarmRow::State::Open || state == AlarmRow::State::Reminder ||
           state == AlarmRow::State::LimitEpisode;
}

AlarmRow RowOfNotice(const AlarmNotice& notice)
{
    AlarmRow row;
    row.time = notice.absoluteTime;
    row.rule = QString::fromStdString(notice.event.rule);
    row.value = notice.event.value;
    row.limit = notice.event.limit;
    switch (notice.event.kind) {
        case AlarmEvent::Kind::Opened:
            row.state = AlarmRow::State::Open;
            break;
        case AlarmEvent::Kind::Reminder:
            row.state = AlarmRow::State::Reminder;
            break;
        case AlarmEvent::Kind::Closed:
            row.state = AlarmRow::State::Closed;
            break;
    }
    return row;
}

AlarmRow RowOfHealth(const HealthNotice& notice)
{
    AlarmRow row;
    row.time = notice.absoluteTime;
    // Both texts go in with one arg call, so a "%1" or "%2" inside the subject is not itself
    // replaced.
    row.rule =
        QStringLiteral("Station health, %1: %2")
            .arg(QString::fromStdString(notice.subject), QString::fromStdString(notice.text));
    // An opened health row has State::Open like a rule's alarm and so passes IsLimitState as well;
    // this flag tells the two apart.
    row.health = true;
    switch (notice.kind) {
        case HealthChange::Kind::Opened:
            row.state = AlarmRow::State::Open;
            break;
        case HealthChange::Kind::Closed:
            row.state = AlarmRow::State::Closed;
            break;
        case HealthChange::Kind::Occurred:
            row.state = AlarmRow::State::Occurred;
            break;
    }
    return row;
}

std::vector<AlarmRow> EpisodeRows(const CProfileEvaluator& evaluation, std::int64_t logStart)
{
    std::vector<AlarmRow> rows;
    for (std::size_t i = 0; i < evaluation.RuleCount(); ++i) {
        if (!evaluation.Measured(i)) {
            continue;
        }
        const LimitRule& rule = evaluation.Profile().rules[i];
        for (const LimitEpisode& episode : evaluation.Outcome(i).Episodes()) {
            const bool limit = episode.level == LimitEpisode::Level::Limit;
            AlarmRow row;
            // Episode bounds count from the start of the log: with logStart 1000 and first 60 the
            // row's time is 1060.
            row.time = logStart + episode.first;
            row.until = logStart + episode.last;
            row.rule = QString::fromStdString(rule.name);
            row.value = episode.peak;
            // With a limit of 85 and a warning level of 80, a warning episode shows 80 and a limit
            // episode 85; a rule without a warning level falls back to its limit.
            row.limit = limit ? rule.levels.limit : rule.levels.warning.value_or(rule.levels.limit);
            row.state = limit ? AlarmRow::State::LimitEpisode : AlarmRow::State::WarningEpisode;
            rows.push_back(row);
        }
    }
    // Rows were gathered rule by rule; the stable sort puts them in time order and keeps profile
    // order among those that began together.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const AlarmRow& a, const AlarmRow& b) { return a.time < b.time; });
    return rows;
}

}  // namespace quorvant
