#pragma once

#include <QToolBar>

#include <vector>

class QComboBox;
class QHBoxLayout;
class QLineEdit;

namespace quorvant {

class CHoverToggleButton;

// The meter toolbar: start, stop and reset buttons, the elapsed time, and the weighting,
// integration and graph scale choices.
class CMeterToolbar : public QToolBar {
    Q_OBJECT

public:
    explicit CMeterToolbar(QWidget* parent = nullptr);

    // Buttons and lists for a running or an idle log.
    void SetLogging(bool logging, bool weightingAllowed);
    void SetElapsedText(const QString& text);
    // A value set from outside selects the entry with the same number.
    void ShowWeighting(int code);
    void ShowFast(bool fast);
    void ShowScaleTop(int top);
    void ShowScaleRange(int range);
    // Swaps the start button's image; called while a scheduled log waits.
    void FlashStart();

    // The bar's width with all its controls on one row.
    int OneRowWidth() const;
    // Puts the scale choices on a second row when one row would be wider than `available`
    // pixels, so that every control stays in view in a narrow window.
    void FitWidth(int available);
    bool TwoRows() const { return m_twoRows; }

    CHoverToggleButton* StartButton() const { return m_start; }
    CHoverToggleButton* StopButton() const { return m_stop; }
    QComboBox* WeightingList() const { return m_weighting; }
    QComboBox* IntegrationList() const { return m_integration; }
    QComboBox* ScaleTopList() const { return m_scaleTop; }
    QComboBox* ScaleRangeList() const { return m_scaleRange; }
    QLineEdit* ElapsedField() const { return m_elapsed; }

Q_SIGNALS:
    void StartRequested();
    void StopRequested();
    void ResetRequested();
    void WeightingChosen(int code);
    void FastChosen(bool fast);
    void ScaleTopChosen(int top);
    void ScaleRangeChosen(int range);

private:
    QWidget* AddLabelled(const QString& label, QWidget* control, const QString& tip);
    void SetTwoRows(bool two);
    static QComboBox* MakeScaleList(std::initializer_list<int> values);

    CHoverToggleButton* m_start;
    CHoverToggleButton* m_stop;
    CHoverToggleButton* m_reset;
    QLineEdit* m_elapsed;
    QComboBox* m_weighting;
    QComboBox* m_integration;
    QComboBox* m_scaleTop;
    QComboBox* m_scaleRange;
    bool m_flashPhase = false;
    QWidget* m_controls = nullptr;  // every control, on one row or two
    QHBoxLayout* m_firstRow = nullptr;
    QHBoxLayout* m_secondRow = nullptr;
    std::vector<QWidget*> m_scaleChoices;  // what moves to the second row
    bool m_twoRows = false;
};

}  // namespace quorvant
