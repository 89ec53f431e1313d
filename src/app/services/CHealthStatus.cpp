/*
 * Keeps a copy of the latest health state and derives the status line from it. Every alert
 * refreshes the line, while only the three that report a new problem also open a message box.
 */
#include "app/services/CHealthStatus.h"

#include <QMessageBox>
#include <QStringList>

namespace quorvant {

CHealthStatus::CHealthStatus(QWidget* view)
    : m_view(view),
      m_line(view, QStringLiteral("healthStatus"), 1,
             QStringLiteral("QLabel { color: #c00000; font-weight: bold; }"))
{
}

void CHealthStatus::OnHealthAlert(HealthAlert alert, const MonitorHealth& health)
{
    // Must come before StatusText(), which reads the copy and not the argument.
    m_health = health;
    m_line.Show(StatusText());
    if (alert == HealthAlert::ReadingsLost || alert == HealthAlert::DeviceNotAnswering ||
        alert == HealthAlert::LogWriteFailed) {
        ShowMessage(alert);
    }
}

QString CHealthStatus::StatusText() const
{
    QStringList problems;
    if (m_health.logWriteFailing) {
        problems << QStringLiteral("Log file not written: records kept in memory");
    }
    if (m_health.readingsLost) {
        problems << QStringLiteral("No valid reading from the device");
    }
    return problems.join(QStringLiteral("  |  "));
}

void CHealthStatus::ShowMessage(HealthAlert alert)
{
    // Not modal: the measurement goes on behind it, and the status line stays after it closes.
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorvant"),
                        QString::fromStdString(HealthAlertText(alert)), QMessageBox::Ok, m_view);
    // The box is on the heap because open() returns at once; this attribute frees it when the user
    // closes it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("healthMessage"));
    box->open();
}

}  // namespace quorvant
