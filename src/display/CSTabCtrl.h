#pragma once

#include <QTabBar>
#include <QWidget>

#include <vector>

namespace quorvant {

// A tab bar that shows the controls of the selected page and hides the others. Enabling or
// disabling the bar does the same to every control of every page.
class CSTabCtrl : public QTabBar {
    Q_OBJECT

public:
    explicit CSTabCtrl(QWidget* parent = nullptr);

    // Refused when there is no tab `page`; the control starts hidden.
    bool AddControl(QWidget* control, int page);
    void SelectPage(int page);
    int CurrentPage() const { return m_currentPage; }

Q_SIGNALS:
    void PageChanged(int page, int previousPage);

protected:
    void changeEvent(QEvent* event) override;

private:
    void OnSelectionChanged(int page);
    void ShowPage(int page, bool visible);

    std::vector<std::vector<QWidget*>> m_pages;
    int m_currentPage = -1;
};

}  // namespace quorvant
