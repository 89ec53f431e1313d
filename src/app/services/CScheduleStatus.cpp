#include "app/services/CScheduleStatus.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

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
    QLabel* label = text.isEmpty() && m_label == nullptr ? nullptr : Label();
    if (label != nullptr) {
        label->setText(text);
        // Read in full on hover where a narrow window cuts the line.
        label->setToolTip(text.isEmpty() ? QString()
                                         : QStringLiteral("The scheduler waits: %1").arg(text));
        label->setVisible(!text.isEmpty());
    }
}

QLabel* CScheduleStatus::Label()
{
    if (m_label != nullptr) {
        return m_label;
    }
    auto* window = qobject_cast<QMainWindow*>(m_view->window());
    if (window == nullptr) {
        return nullptr;
    }
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("scheduleStatus"));
    window->statusBar()->addWidget(m_label);
    return m_label;
}

}  // namespace quorvant
