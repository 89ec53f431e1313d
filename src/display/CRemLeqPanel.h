#pragma once

#include <QWidget>

class QPushButton;

namespace quorvant {

class CRemainingLEQ;
class GIntSpinButton;

// The borderless strip of controls the SPL window shows beside "Performance Time": the
// performance time in minutes and a button that restarts the budget.
class CRemLeqPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kMaximumMinutes = 10080;

    CRemLeqPanel(CRemainingLEQ& calculator, QWidget* parent);

    // Shows the calculator's performance time again (after the dialog changed it).
    void UpdatePanel();
    // Sizes the controls to the window's text lines, so they grow and shrink with the window,
    // and no wider than `room` pixels: a smaller face where the line's face would not fit.
    void FitTo(int lineHeight, int room);

    GIntSpinButton* PerformanceTime() const { return m_minutes; }
    QPushButton* RestartButton() const { return m_restart; }

Q_SIGNALS:
    // The budget changed; the window repaints.
    void Changed();

private:
    void PerformanceTimeEdited();
    // The panel's width with the controls sized for `font`.
    int WidthFor(const QFont& font) const;
    void SizeControls();
    void Restart();

    CRemainingLEQ& m_calculator;
    GIntSpinButton* m_minutes;
    QPushButton* m_restart;
    int m_lineHeight = 0;
    int m_room = 0;
};

}  // namespace quorvant
