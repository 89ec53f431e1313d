#pragma once

#include <QDialog>

namespace quorvant {

class GFloatSpinButton;

// "Change Correction": new Leq and L/Lmax corrections for a shown log. The measurement
// uncertainty is shown for reference only.
class CChangeCorrection : public QDialog {
    Q_OBJECT

public:
    CChangeCorrection(double leqCorrection, double levelCorrection, double uncertainty,
                      QWidget* parent = nullptr);

    double LeqCorrection() const { return m_leq; }
    double LevelCorrection() const { return m_level; }
    double Uncertainty() const { return m_uncertainty; }
    GFloatSpinButton* LeqField() const { return m_leqField; }
    GFloatSpinButton* LevelField() const { return m_levelField; }

    void accept() override;

private:
    double m_leq;
    double m_level;
    double m_uncertainty;
    GFloatSpinButton* m_leqField;
    GFloatSpinButton* m_levelField;
};

}  // namespace quorvant
