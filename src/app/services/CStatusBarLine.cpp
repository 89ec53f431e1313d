/*
 * Keeps the latest text and mirrors it into a status bar label, which is created for the first
 * non-empty text and reused from then on.
 */
#include "app/services/CStatusBarLine.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

#include <utility>

namespace quorvant {

CStatusBarLine::CStatusBarLine(QWidget* view, QString objectName, int stretch, QString styleSheet)
    : m_view(view),
      m_objectName(std::move(objectName)),
      m_stretch(stretch),
      m_styleSheet(std::move(styleSheet))
{
}

void CStatusBarLine::Show(const QString& text, const QString& toolTip)
{
    m_text = text;
    // Nothing to say and never said anything: no label is made at all.
    QLabel* label = text.isEmpty() && m_label == nullptr ? nullptr : Label();
    // Also null when the view does not sit in a QMainWindow; the text is still kept, and the next
    // non-empty Show() tries again.
    if (label == nullptr) {
        return;
    }
    label->setText(text);
    label->setToolTip(text.isEmpty() ? QString() : toolTip);
    label->setVisible(!text.isEmpty());
}

QLabel* CStatusBarLine::Label()
{
    if (m_label != nullptr) {
        return m_label;
    }
    auto* window = qobject_cast<QMainWindow*>(m_view->window());
    if (window == nullptr) {
        return nullptr;
    }
    // Made without a parent: addWidget() hands it to the status bar. Once the bar deletes it, the
    // QPointer reads null and Label() builds another.
    m_label = new QLabel;
    m_label->setObjectName(m_objectName);
    if (!m_styleSheet.isEmpty()) {
        m_label->setStyleSheet(m_styleSheet);
    }
    window->statusBar()->addWidget(m_label, m_stretch);
    return m_label;
}

}  // namespace quorvant
