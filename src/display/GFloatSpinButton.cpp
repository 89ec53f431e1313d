/*
 * Keeps a decimal value and the text that shows it in step. SetValue alone stores the value: it
 * limits it and redraws the text, so arrows, typing and callers all end there. Typed text reaches
 * the value only through GetValue, which the base class triggers on Enter and on loss of focus.
 */
#include "display/GFloatSpinButton.h"
#include "display/PrintfNumber.h"

#include <QLineEdit>

#include <cmath>
#include <cstdlib>
#include <string>

namespace quorvant {
namespace {

// Strips what is below '!' (blanks and control characters) from both ends.
std::string TrimmedBelowBang(const std::string& text)
{
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) < '!') {
        ++first;
    }
    while (last > first && static_cast<unsigned char>(text[last - 1]) < '!') {
        --last;
    }
    return text.substr(first, last - first);
}

// strtod would read these unfinished texts as 0, so GetValue has to recognise them to keep the
// held value.
bool IsNumberFragment(const std::string& text)
{
    return text.empty() || text == "e" || text == "E" || text == "-" || text == ".";
}

}  // namespace

GFloatSpinButton::GFloatSpinButton(QWidget* parent) : GSpinButtonBase(parent) {}

// The held value is not limited here; new limits first act on it at the next SetValue or GetValue.
void GFloatSpinButton::SetRange(double minimum, double maximum, double step, int decimals)
{
    m_minimum = minimum;
    m_maximum = maximum;
    m_step = step <= 0.0 ? 0.1 : step;
    // Uses the step as just corrected, so the order matters. Rounding keeps a logarithm that lands
    // slightly under a whole number from losing a decimal.
    m_decimals = decimals < 0 ? static_cast<int>(std::lround(std::log10(1.0 / m_step))) : decimals;
}

void GFloatSpinButton::SetValue(double value)
{
    if (value > m_maximum) {
        m_value = m_maximum;
    } else if (value < m_minimum) {
        m_value = m_minimum;
    } else {
        m_value = value;
    }
    ShowValue();
}

// Reading also writes: with limits 0 to 10 and one decimal, a typed "12" returns 10 and the field
// then shows "10.0".
double GFloatSpinButton::GetValue()
{
    std::string text = TextField()->text().left(255).toStdString();
    for (char& c : text) {
        if (c == ',') {
            c = '.';
        }
    }
    text = TrimmedBelowBang(text);
    // The field accepts only the characters of a number, so the C reading of its longest valid
    // start is the number the user meant.
    SetValue(IsNumberFragment(text) ? m_value : std::strtod(text.c_str(), nullptr));
    return m_value;
}

int GFloatSpinButton::JumpMultiplier(int positionDelta)
{
    const int jump = std::abs(positionDelta);
    if (jump > 100) {
        return 1000;
    }
    if (jump > 10) {
        return 100;
    }
    return jump > 1 ? 10 : 1;
}

bool GFloatSpinButton::StepBy(int positionDelta)
{
    const double before = m_value;
    // With a step of 0.1, two positions move by 10 * 0.1 = 1.0. SetValue cuts an overshoot to the
    // limit, which still counts as a change.
    const double change = JumpMultiplier(positionDelta) * m_step;
    if (positionDelta < 0 && m_value > m_minimum) {
        SetValue(m_value - change);
    } else if (positionDelta > 0 && m_value < m_maximum) {
        SetValue(m_value + change);
    }
    return m_value != before;
}

// Checks which characters are present, not their order: "1-e" can be typed, and GetValue then
// reads it as 1.
bool GFloatSpinButton::AcceptsCharacter(QChar typed) const
{
    if (!QStringLiteral("-,.eE0123456789").contains(typed)) {
        return false;
    }
    const QString text = TextField()->text();
    const bool separator = typed == u'.' || typed == u',';
    if (separator && (text.contains(u'.') || text.contains(u','))) {
        return false;
    }
    const bool exponent = typed == u'e' || typed == u'E';
    return !(exponent && text.contains(u'e', Qt::CaseInsensitive));
}

void GFloatSpinButton::ShowValue()
{
    // printf rounding (half to even on exact binary halves), as the field has always shown.
    const QString text = PrintfNumber("%.*f", m_decimals, m_value);
    // Setting the text again would move the cursor and drop the selection, so an unchanged text is
    // left alone.
    if (TextField()->text() != text) {
        TextField()->setText(text);
    }
}

}  // namespace quorvant
