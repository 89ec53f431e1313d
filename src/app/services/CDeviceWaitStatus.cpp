#include "app/services/CDeviceWaitStatus.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace quorvant {

void CDeviceWaitStatus::Show(const QString& what)
{
    m_text = what;
    if (m_meter != nullptr) {
        m_meter->setEnabled(what.isEmpty());
    }
    if (QLabel* label = Label()) {
        label->setText(what);
        label->setVisible(!what.isEmpty());
    }
}

QLabel* CDeviceWaitStatus::Label()
{
    if (m_label != nullptr) {
        return m_label;
    }
    auto* window = qobject_cast<QMainWindow*>(m_view->window());
    if (window == nullptr) {
        return nullptr;
    }
    m_label = new QLabel;
    m_label->setObjectName(QStringLiteral("deviceWait"));
    window->statusBar()->addWidget(m_label, 1);
    return m_label;
}

}  // namespace quorvant
