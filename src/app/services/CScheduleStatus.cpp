#include "app/services/CScheduleStatus.h"

#include <QTime>

#include "app/dialogs/ScheduleTime.h"

namespace quorvant {

QString CScheduleStatus::StatusText(const SettingsRecord& settings, bool logging)
{
    if (logging || settings.schedulerEnabled == 0) {
        return {};
    }
    const QString format = QStringLiteral("HH:mm:ss");
    const QTime start = LocalFromStoredStart(settings.scheduledStart);
    // Short, so that it fits beside the panes of a narrow window.
    QString text = QStringLiteral("Scheduled %1").arg(start.toString(format));
    if (settings.scheduledDuration > 0) {
        const QTime stop = start.addSecs(static_cast<int>(settings.scheduledDuration % 86400u));
        text += QStringLiteral(" - %1").arg(stop.toString(format));
    }
    return text;
}

void CScheduleStatus::Update(const SettingsRecord& settings, bool logging)
{
    const QString text = StatusText(settings, logging);
    // Read in full on hover where a narrow window cuts the line.
    m_line.Show(text, QStringLiteral("The scheduler waits: %1").arg(text));
}

}  // namespace quorvant
