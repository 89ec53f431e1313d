/*
 * Holds one menu and runs it: Track lets the owner adjust the items, waits for a choice and passes
 * its id to the receiver. Until Load has succeeded, Track does nothing and searches find nothing.
 */
#include "display/GPopupMenu.h"

#include <QAction>

namespace quorvant {

bool GPopupMenu::Load(QMenu* menu, Prepare prepare, Receiver receiver)
{
    if (menu == nullptr || !receiver) {
        return false;
    }
    // Deletes the menu held before. When the check above fails, the earlier menu stays and the
    // caller still owns the new one.
    m_menu.reset(menu);
    m_prepare = std::move(prepare);
    m_receiver = std::move(receiver);
    return true;
}

void GPopupMenu::Track(const QPoint& at, QWidget* widget)
{
    if (!m_menu) {
        return;
    }
    if (m_prepare) {
        // Runs before every showing on the same menu, so an item removed once stays gone.
        m_prepare(*this);
    }
    const QPoint global = widget != nullptr ? widget->mapToGlobal(at) : at;
    QAction* chosen = m_menu->exec(global);
    if (chosen != nullptr && chosen->data().isValid()) {
        m_receiver(chosen->data().toInt());
    }
}

// Searches depth first and returns the first match; an item that opens a submenu is never matched
// itself.
QAction* GPopupMenu::FindIn(QMenu* menu, int command)
{
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr) {
            if (QAction* inner = FindIn(action->menu(), command)) {
                return inner;
            }
        } else if (action->data().isValid() && action->data().toInt() == command) {
            return action;
        }
    }
    return nullptr;
}

QAction* GPopupMenu::Find(int command) const
{
    return m_menu ? FindIn(m_menu.get(), command) : nullptr;
}

bool GPopupMenu::RemoveItem(int command)
{
    QAction* action = Find(command);
    if (action == nullptr) {
        return false;
    }
    delete action;  // a deleted action leaves every menu that held it
    return true;
}

}  // namespace quorvant
