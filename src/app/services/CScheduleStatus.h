#pragma once

#include <QString>

#include "app/services/CStatusBarLine.h"
#include "settings/SettingsRecord.h"

class QWidget;

namespace quorvant {

// While the scheduler waits for its start time, the main window's status bar says when the log
// will start and stop; the line goes once a log runs or the scheduler is off.
class CScheduleStatus {
public:
    explicit CScheduleStatus(QWidget* view) : m_line(view, QStringLiteral("scheduleStatus")) {}

    void Update(const SettingsRecord& settings, bool logging);
    // "Scheduled 12:00:00 - 13:30:00" (no stop without a scheduled duration);
    // empty when the scheduler does not wait.
    static QString StatusText(const SettingsRecord& settings, bool logging);

private:
    CStatusBarLine m_line;
};

}  // namespace quorvant
