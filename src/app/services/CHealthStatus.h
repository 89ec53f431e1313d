#pragma once

#include <QString>

#include "app/services/CStatusBarLine.h"
#include "monitor/MonitorHealth.h"

class QWidget;

namespace quorvant {

// Tells the user at once when data is not being saved: a red line in the main window's status
// bar for as long as it lasts, and a message (that does not stop the measurement while it is
// open) when it begins.
class CHealthStatus : public IMonitorHealthObserver {
public:
    explicit CHealthStatus(QWidget* view);

    void OnHealthAlert(HealthAlert alert, const MonitorHealth& health) override;
    // The text the status bar shows; empty while all is well.
    QString StatusText() const;

private:
    void ShowMessage(HealthAlert alert);

    QWidget* m_view;
    CStatusBarLine m_line;
    MonitorHealth m_health;
};

}  // namespace quorvant
