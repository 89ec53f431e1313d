#pragma once

#include <QString>

#include "display/GSpinButtonBase.h"

namespace quorvant {

// A whole-number field with limits and an optional special value shown as a text (for example
// "Off"). The field starts one below its minimum until a value is set.
class GIntSpinButton : public GSpinButtonBase {
    Q_OBJECT

public:
    explicit GIntSpinButton(QWidget* parent = nullptr);

    // Also sets the value and the special value to minimum - 1, so the field starts out of range.
    void SetRange(int minimum, int maximum);
    void SetSpecialValue(int value, const QString& text);
    void SetValue(int value);
    // Reads the field first; a value outside the limits is limited and written back.
    int GetValue();

    int Value() const { return m_value; }
    int SpecialValue() const { return m_specialValue; }

protected:
    bool StepBy(int positionDelta) override;
    bool AcceptsCharacter(QChar typed) const override;
    void Reread() override { GetValue(); }

private:
    void ShowValue();
    bool SpecialValueInRange() const;

    int m_value = 0;
    int m_minimum = 0;
    int m_maximum = 100;
    int m_specialValue = -1;
    QString m_specialText;
};

// The same field; kept as its own name for the dialogs that show a special text.
class GIntTextSpinButton : public GIntSpinButton {
    Q_OBJECT

public:
    using GIntSpinButton::GIntSpinButton;
};

}  // namespace quorvant
