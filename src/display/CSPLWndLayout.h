#pragma once

#include <QDialog>

#include <array>

#include "display/SplWindowLayout.h"

class QCheckBox;
class QComboBox;
class QPushButton;

namespace quorvant {

class CZoomedWindow;

// "SPL Window Layout": which item goes into each place of the SPL window. An item is shown in at
// most one place; choosing it for one place empties the place that had it.
class CSPLWndLayout : public QDialog {
    Q_OBJECT

public:
    // With a window, "&Apply" shows the edited layout there while the dialog stays open.
    CSPLWndLayout(const SplWindowLayout& layout, CZoomedWindow* window, QWidget* parent = nullptr);

    const SplWindowLayout& Layout() const { return m_layout; }

    QComboBox* PlaceList(int place) const { return m_places[place]; }
    QComboBox* RulerList() const { return m_ruler; }
    QCheckBox* IntegrationTime() const { return m_integration; }
    QCheckBox* ElapsedTime() const { return m_elapsed; }
    QCheckBox* RemainingRuler() const { return m_remainingRuler; }
    QPushButton* ApplyButton() const { return m_apply; }

private:
    void BuildLayout();
    void LoadFields();
    void PlaceChosen(int place);
    void Apply();

    SplWindowLayout m_layout;
    CZoomedWindow* m_window;
    std::array<QComboBox*, SplWindowLayout::kPlaceCount> m_places{};
    QComboBox* m_ruler = nullptr;
    QCheckBox* m_integration = nullptr;
    QCheckBox* m_elapsed = nullptr;
    QCheckBox* m_remainingRuler = nullptr;
    QPushButton* m_apply = nullptr;
};

}  // namespace quorvant
