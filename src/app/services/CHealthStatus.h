#pragma once

#include <QPointer>

#include "monitor/MonitorHealth.h"

class QLabel;
class QWidget;

namespace quorvant {

// Tells the user at once when data is not being saved: a red line in the main window's status
// bar for as long as it lasts, and a message (that does not stop the measurement while it is
// open) when it begins.
class CHealthStatus : public IMonitorHealthObserver {
public:
    explicit CHealthStatus(QWidget* view) : m_view(view) {}

    void OnHealthAlert(HealthAlert alert, const MonitorHealth& health) override;
    // The text the status bar shows; empty while all is well.
    QString StatusText() const;

private:
    QLabel* Label();
    void ShowMessage(HealthAlert alert);

    QWidget* m_view;
    QPointer<QLabel> m_label;
    MonitorHealth m_health;
};

}  // namespace quorvant
