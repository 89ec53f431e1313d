/*
 * Converts between a local time of day and the stored UTC seconds, both anchored to 1 January
 * 1970.
 */
#include "app/dialogs/ScheduleTime.h"

#include <QDateTime>
#include <QTimeZone>

namespace quorvant {
namespace {

constexpr std::int64_t kDay = 86400;

}  // namespace

std::uint32_t StoredStartFromLocal(const QTime& local)
{
    const QDateTime onFirstDay(QDate(1970, 1, 1), local, Qt::LocalTime);
    // East of Greenwich the count can be negative: 00:30 at UTC+1 is -1800, which wraps to 84600.
    const std::int64_t seconds = ((onFirstDay.toSecsSinceEpoch() % kDay) + kDay) % kDay;
    return static_cast<std::uint32_t>(seconds);
}

QTime LocalFromStoredStart(std::uint32_t stored)
{
    return QDateTime::fromSecsSinceEpoch(stored % kDay, Qt::UTC).toLocalTime().time();
}

}  // namespace quorvant
