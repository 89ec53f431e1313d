/*
 * Loads a menu with a submenu into the popup, then finds and removes items by command number at
 * either level.
 */
#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

#include "display/GPopupMenu.h"

namespace quorvant {
namespace {

// The command number travels as the action's data, which is how Find and RemoveItem can tell the
// items apart.
QAction* AddItem(QMenu* menu, const char* text, int command)
{
    QAction* action = menu->addAction(QString::fromLatin1(text));
    action->setData(command);
    return action;
}

TEST(PopupMenu, ItemsAreFoundAndRemovedInSubmenusAndEmptySubmenusStay)
{
    auto* menu = new QMenu;
    AddItem(menu, "Zoom out", 100);
    QMenu* curves = menu->addMenu(QStringLiteral("Curves"));
    AddItem(curves, "Leq", 201);
    AddItem(curves, "Lmax", 202);

    GPopupMenu popup;
    QMenu unused;
    EXPECT_FALSE(popup.Load(&unused, {}, {}));  // nobody would receive the commands
    ASSERT_TRUE(popup.Load(menu, {}, [](int) {}));
    ASSERT_NE(popup.Find(202), nullptr);
    EXPECT_TRUE(popup.RemoveItem(201));
    EXPECT_TRUE(popup.RemoveItem(202));
    EXPECT_FALSE(popup.RemoveItem(202));
    EXPECT_EQ(popup.Find(201), nullptr);
    EXPECT_NE(popup.Find(100), nullptr);
    // Removing the last item leaves the submenu, now empty, in its parent menu.
    EXPECT_TRUE(curves->actions().isEmpty());
    EXPECT_TRUE(popup.Menu()->actions().contains(curves->menuAction()));
}

}  // namespace
}  // namespace quorvant
