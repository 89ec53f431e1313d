#pragma once

#include <QPointer>
#include <QString>

#include "app/services/CStatusBarLine.h"

class QWidget;

namespace quorvant {

// Shows what the program waits for from the device: a line in the main window's status bar,
// and the level meter greyed, since the levels it shows are not current meanwhile.
class CDeviceWaitStatus {
public:
    CDeviceWaitStatus(QWidget* view, QWidget* meter)
        : m_line(view, QStringLiteral("deviceWait"), 1), m_meter(meter)
    {
    }

    // Empty: nothing is awaited any more.
    void Show(const QString& what);
    QString Text() const { return m_line.Text(); }

private:
    CStatusBarLine m_line;
    QPointer<QWidget> m_meter;
};

}  // namespace quorvant
