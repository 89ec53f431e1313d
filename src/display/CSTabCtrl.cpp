/*
 * Switches groups of controls with the selected tab and passes the bar's enabled state on to them.
 * Tabs have to exist before controls are added to them; after that, a tab change hides the old
 * page, shows the new one and then reports both numbers.
 */
#include "display/CSTabCtrl.h"

#include <QEvent>

namespace quorvant {

CSTabCtrl::CSTabCtrl(QWidget* parent) : QTabBar(parent)
{
    connect(this, &QTabBar::currentChanged, this, &CSTabCtrl::OnSelectionChanged);
}

bool CSTabCtrl::AddControl(QWidget* control, int page)
{
    if (control == nullptr || page < 0 || page >= count()) {
        return false;
    }
    if (static_cast<int>(m_pages.size()) <= page) {
        m_pages.resize(page + 1);
    }
    m_pages[page].push_back(control);
    control->setEnabled(isEnabled());
    // A control added to the page already in front is shown at once.
    control->setVisible(page == m_currentPage);
    return true;
}

void CSTabCtrl::SelectPage(int page)
{
    // setCurrentIndex emits nothing for the tab already selected, so the handler is called
    // directly to show its controls again.
    if (page == currentIndex()) {
        OnSelectionChanged(page);
    } else {
        setCurrentIndex(page);
    }
}

void CSTabCtrl::OnSelectionChanged(int page)
{
    const int previous = m_currentPage;
    ShowPage(previous, false);
    ShowPage(page, true);
    m_currentPage = page;
    Q_EMIT PageChanged(page, previous);
}

void CSTabCtrl::ShowPage(int page, bool visible)
{
    if (page < 0 || page >= static_cast<int>(m_pages.size())) {
        return;
    }
    for (QWidget* control : m_pages[page]) {
        control->setVisible(visible);
    }
}

void CSTabCtrl::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        for (const auto& page : m_pages) {
            for (QWidget* control : page) {
                control->setEnabled(isEnabled());
            }
        }
    }
    QTabBar::changeEvent(event);
}

}  // namespace quorvant
