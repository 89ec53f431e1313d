#pragma once

#include <QToolBar>

class QComboBox;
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
    void AddLabelled(const QString& label, QWidget* control, const QString& tip);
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
};

}  // namespace quorvant
