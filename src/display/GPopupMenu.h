#pragma once

#include <QMenu>
#include <QPointer>

#include <functional>
#include <memory>

namespace quorvant {

// A context menu whose owner gets to tick, enable and remove items right before it shows.
// Items carry their command id as action data; the chosen id goes to the command receiver.
class GPopupMenu {
public:
    using Prepare = std::function<void(GPopupMenu&)>;
    using Receiver = std::function<void(int command)>;

    // Takes a menu built by the caller (a copy is not made: the popup owns it from now on).
    // False without a menu or without anyone to receive the commands.
    bool Load(QMenu* menu, Prepare prepare, Receiver receiver);
    // Shows the menu at `at` (relative to `widget` when given, else global).
    void Track(const QPoint& at, QWidget* widget);
    // Removes the item with `command`, searching the submenus too.
    bool RemoveItem(int command);
    QAction* Find(int command) const;
    QMenu* Menu() const { return m_menu.get(); }

private:
    static QAction* FindIn(QMenu* menu, int command);

    std::unique_ptr<QMenu> m_menu;
    Prepare m_prepare;
    Receiver m_receiver;
};

}  // namespace quorvant
