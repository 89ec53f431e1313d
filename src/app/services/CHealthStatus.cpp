#include "app/services/CHealthStatus.h"

#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>

namespace quorvant {

void CHealthStatus::OnHealthAlert(HealthAlert alert, const MonitorHealth& health)
{
    m_health = health;
    if (QLabel* label = Label()) {
        label->setText(StatusText());
        label->setVisible(!label->text().isEmpty());
    }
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

QLabel* CHealthStatus::Label()
{
    if (m_label != nullptr) {
        return m_label;
    }
    auto* window = qobject_cast<QMainWindow*>(m_view->window());
    if (window == nullptr) {
        return nullptr;
    }
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("healthStatus"));
    m_label->setStyleSheet(QStringLiteral("QLabel { color: #c00000; font-weight: bold; }"));
    window->statusBar()->addWidget(m_label, 1);
    return m_label;
}

void CHealthStatus::ShowMessage(HealthAlert alert)
{
    // Not modal: the measurement goes on behind it, and the status line stays after it closes.
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Quorvant"),
                        QString::fromStdString(HealthAlertText(alert)), QMessageBox::Ok, m_view);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("healthMessage"));
    box->open();
}

}  // namespace quorvant
