/*
 * Joins a text field and two arrows and turns user input into calls on the derived field. Arrow
 * clicks and the wheel go through StepBy and report Edited only when the value changed. Enter and
 * loss of focus go through Reread and report Edited even when it did not.
 */
#include "display/GSpinButtonBase.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace quorvant {
namespace {

QToolButton* MakeArrow(Qt::ArrowType direction, QWidget* parent)
{
    auto* arrow = new QToolButton(parent);
    arrow->setArrowType(direction);
    // Holding the arrow down repeats the click, and each repeat moves by one position.
    arrow->setAutoRepeat(true);
    // Clicking an arrow leaves the focus in the text field, so it does not set off the reread on
    // FocusOut.
    arrow->setFocusPolicy(Qt::NoFocus);
    arrow->setFixedSize(16, 11);
    return arrow;
}

bool IsEnterRelease(const QEvent* event)
{
    if (event->type() != QEvent::KeyRelease) {
        return false;
    }
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

GSpinButtonBase::GSpinButtonBase(QWidget* parent)
    : QWidget(parent),
      m_edit(new QLineEdit(this)),
      m_up(MakeArrow(Qt::UpArrow, this)),
      m_down(MakeArrow(Qt::DownArrow, this))
{
    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    arrows->addWidget(m_up);
    arrows->addWidget(m_down);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(1);
    row->addWidget(m_edit, 1);
    row->addLayout(arrows);
    setFocusProxy(m_edit);
    // Keys and focus changes go to the line edit rather than to this widget, so they have to be
    // caught through a filter.
    m_edit->installEventFilter(this);
    connect(m_up, &QToolButton::clicked, this, [this] { ArrowMoved(1); });
    connect(m_down, &QToolButton::clicked, this, [this] { ArrowMoved(-1); });
}

void GSpinButtonBase::ArrowMoved(int positionDelta)
{
    if (positionDelta != 0 && StepBy(positionDelta)) {
        Q_EMIT Edited();
    }
}

bool GSpinButtonBase::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::KeyPress) {
            return FilterKeyPress(static_cast<QKeyEvent*>(event));
        }
        if (event->type() == QEvent::FocusOut) {
            RereadAndNotify();
        } else if (IsEnterRelease(event)) {
            RereadAndNotify();
            // Selects the rewritten text so that the next typing replaces it.
            m_edit->selectAll();
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool GSpinButtonBase::FilterKeyPress(QKeyEvent* event)
{
    const QString typed = event->text();
    // Keys without a printable character (arrows, Delete, Tab, shortcuts) are not typing.
    if (typed.size() != 1 || !typed.at(0).isPrint() || (event->modifiers() & Qt::ControlModifier)) {
        return false;
    }
    // True stops the key before the line edit sees it. Pasted text is not checked here, so Reread
    // has to cope with any text.
    return !AcceptsCharacter(typed.at(0));
}

void GSpinButtonBase::RereadAndNotify()
{
    Reread();
    Q_EMIT Edited();
}

void GSpinButtonBase::wheelEvent(QWheelEvent* event)
{
    // A delta of 240 gives 2 positions; one below 120 in size gives 0, which ArrowMoved ignores.
    const int notches = event->angleDelta().y() / 120;
    ArrowMoved(notches);
    // Accepted even when nothing moved, so that a parent does not scroll while the pointer is on
    // the field.
    event->accept();
}

}  // namespace quorvant
