#pragma once

#include "display/GSpinButtonBase.h"

namespace quorvant {

// A decimal number field with limits, a step and a fixed number of decimals. Typed text is read
// with either ',' or '.' as the decimal separator; a value outside the limits is brought back
// into them.
class GFloatSpinButton : public GSpinButtonBase {
    Q_OBJECT

public:
    explicit GFloatSpinButton(QWidget* parent = nullptr);

    // A step <= 0 becomes 0.1; negative decimals follow from the step (0.1 -> 1, 0.01 -> 2).
    void SetRange(double minimum, double maximum, double step, int decimals);
    void SetValue(double value);
    // Reads the field first: text that is not a number (empty, "-", ".", "e") keeps the value.
    double GetValue();

    double Minimum() const { return m_minimum; }
    double Maximum() const { return m_maximum; }
    int Decimals() const { return m_decimals; }

    // How far one arrow move of `positionDelta` positions goes, in steps: larger jumps of the
    // arrow control move faster.
    static int JumpMultiplier(int positionDelta);

protected:
    bool StepBy(int positionDelta) override;
    bool AcceptsCharacter(QChar typed) const override;
    void Reread() override { GetValue(); }

private:
    void ShowValue();

    double m_value = 0.0;
    double m_minimum = 0.0;
    double m_maximum = 1.0;
    double m_step = 1.0;
    int m_decimals = 0;
};

}  // namespace quorvant
