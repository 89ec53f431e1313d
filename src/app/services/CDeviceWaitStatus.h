#pragma once

#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

namespace quorvant {

// Shows what the program waits for from the device: a line in the main window's status bar,
// and the level meter greyed, since the levels it shows are not current meanwhile.
class CDeviceWaitStatus {
public:
    CDeviceWaitStatus(QWidget* view, QWidget* meter) : m_view(view), m_meter(meter) {}

    // Empty: nothing is awaited any more.
    void Show(const QString& what);
    QString Text() const { return m_text; }

private:
    QLabel* Label();

    QWidget* m_view;
    QPointer<QWidget> m_meter;
    QPointer<QLabel> m_label;
    QString m_text;
};

}  // namespace quorvant
