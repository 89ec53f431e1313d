/*
 * Keeps a whole number in step with its text, where one number can appear as a word instead.
 * Callers, arrows and typed text all go through SetValue, which limits and redraws. SetRange has
 * to come before SetSpecialValue because it overwrites the special number.
 */
#include "display/GIntSpinButton.h"

#include <QLineEdit>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace quorvant {

GIntSpinButton::GIntSpinButton(QWidget* parent) : GSpinButtonBase(parent) {}

void GIntSpinButton::SetRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum;
    // With limits 0 to 10 the value starts at -1, so the first step up gives 0 and a step down
    // does nothing.
    m_value = minimum - 1;
    m_specialValue = minimum - 1;
}

void GIntSpinButton::SetSpecialValue(int value, const QString& text)
{
    m_specialValue = value;
    m_specialText = text;
}

void GIntSpinButton::SetValue(int value)
{
    // std::clamp requires the minimum given to SetRange not to exceed the maximum.
    m_value = std::clamp(value, m_minimum, m_maximum);
    ShowValue();
}

bool GIntSpinButton::SpecialValueInRange() const
{
    return m_specialValue >= m_minimum && m_specialValue <= m_maximum;
}

int GIntSpinButton::GetValue()
{
    const std::string text = TextField()->text().toStdString();
    std::size_t first = 0;
    while (first < text.size() && static_cast<unsigned char>(text[first]) < '!') {
        ++first;
    }
    // The byte count also works as a character index, since each skipped byte is a single ASCII
    // character.
    const QString typed = TextField()->text().mid(static_cast<int>(first));
    if (SpecialValueInRange() && !m_specialText.isEmpty() &&
        typed.compare(m_specialText, Qt::CaseInsensitive) == 0) {
        m_value = m_specialValue;
    } else {
        // Text without leading digits reads as 0 and is then limited: an emptied field with limits
        // 5 to 20 becomes 5.
        m_value = static_cast<int>(std::strtol(text.c_str() + first, nullptr, 10));
    }
    SetValue(m_value);
    return m_value;
}

// Moves by one whatever the size of the jump; only its sign counts.
bool GIntSpinButton::StepBy(int positionDelta)
{
    const int before = m_value;
    if (positionDelta < 0 && m_value > m_minimum) {
        SetValue(m_value - 1);
    } else if (positionDelta > 0 && m_value < m_maximum) {
        SetValue(m_value + 1);
    }
    return m_value != before;
}

bool GIntSpinButton::AcceptsCharacter(QChar typed) const
{
    return typed.isDigit() || (typed == u'-' && m_minimum < 0);
}

void GIntSpinButton::ShowValue()
{
    const QString text = (m_value == m_specialValue && !m_specialText.isEmpty())
                             ? m_specialText
                             : QString::number(m_value);
    if (TextField()->text() != text) {
        TextField()->setText(text);
    }
}

}  // namespace quorvant
