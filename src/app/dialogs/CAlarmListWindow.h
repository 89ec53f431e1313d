#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

#include "app/services/AlarmRows.h"

class QLabel;
class QTableWidget;

namespace quorvant {

// The alarm list: a window of its own beside the main window, a line per alarm change of the
// live log (time, rule, value, limit, state: open, reminder, closed, warning) or, for a log
// opened for viewing, a line per episode its profile finds. The heading says which it lists;
// a problem line says what keeps alarms from being watched or delivered.
class CAlarmListWindow : public QWidget {
    Q_OBJECT

public:
    static inline const QString kTitle = QStringLiteral("Quorvant : Alarms");
    enum Column { kTime, kRule, kValue, kLimit, kState, kColumnCount };

    explicit CAlarmListWindow(QWidget* parent = nullptr);

    void ShowRows(const QString& heading, const std::vector<AlarmRow>& rows);
    void ShowProblems(const QString& problems);
    // When running windows will reach their limit at the current level, a line each.
    void ShowProjections(const QStringList& projections);

    QTableWidget& Table() const { return *m_table; }
    QString Heading() const;
    QString Problems() const;
    QString Projections() const;

Q_SIGNALS:
    void VisibilityChanged(bool shown);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_heading;
    QLabel* m_problems;
    QLabel* m_projections;
    QTableWidget* m_table;
};

// A row's time as the list shows it, in local time: "2026-12-19 21:00:05", an episode as
// "2026-12-19 21:00:05 – 21:14:59" (with the second date when it ends on another day).
QString AlarmRowTime(const AlarmRow& row);

}  // namespace quorvant
