/*
 * Checks how a tab control governs widgets assigned to its pages: selecting a page shows that
 * page's widgets, hides the others and signals once, and disabling the control disables the
 * widgets too.
 */
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "display/CSTabCtrl.h"

namespace quorvant {
namespace {

TEST(TabControl, ShowsOnlyTheControlsOfTheSelectedPage)
{
    QWidget window;
    CSTabCtrl tabs(&window);
    for (const char* name : {"one", "two", "three"}) {
        tabs.addTab(QString::fromLatin1(name));
    }
    QLabel first(&window);
    QLabel second(&window);
    EXPECT_TRUE(tabs.AddControl(&first, 0));
    EXPECT_TRUE(tabs.AddControl(&second, 2));
    EXPECT_FALSE(tabs.AddControl(&second, 3));  // only three tabs
    // isVisible() stays false while the parent window is hidden, so this must precede the checks.
    window.show();

    QSignalSpy changed(&tabs, &CSTabCtrl::PageChanged);
    tabs.SelectPage(2);
    EXPECT_FALSE(first.isVisible());
    EXPECT_TRUE(second.isVisible());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toInt(), 2);

    tabs.setEnabled(false);
    EXPECT_FALSE(first.isEnabled());
    EXPECT_FALSE(second.isEnabled());
}

}  // namespace
}  // namespace quorvant
