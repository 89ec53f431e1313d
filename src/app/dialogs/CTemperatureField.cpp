/*
 * Shows a temperature in the chosen unit while callers read and set it in degrees Celsius. The
 * unit list drives every change of unit, including SetFahrenheit, so each real change converts the
 * value and emits UnitChanged once.
 */
#include "app/dialogs/CTemperatureField.h"

#include <QComboBox>
#include <QHBoxLayout>

#include "display/GFloatSpinButton.h"

namespace quorvant {

CTemperatureField::CTemperatureField(QWidget* parent)
    : QWidget(parent), m_value(new GFloatSpinButton(this)), m_unit(new QComboBox(this))
{
    m_unit->addItem(QStringLiteral(" \u00b0C"));
    m_unit->addItem(QStringLiteral(" \u00b0F"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_value, 1);
    row->addWidget(m_unit);
    ApplyRange();
    connect(m_unit, &QComboBox::currentIndexChanged, this, &CTemperatureField::OnUnitChosen);
}

void CTemperatureField::ApplyRange()
{
    if (m_fahrenheit) {
        // These are the Celsius limits converted: -50 * 1.8 + 32 = -58 and 100 * 1.8 + 32 = 212.
        m_value->SetRange(-58.0, 212.0, 0.1, 1);
    } else {
        m_value->SetRange(-50.0, 100.0, 0.1, 1);
    }
}

void CTemperatureField::SetCelsius(double celsius)
{
    m_value->SetValue(m_fahrenheit ? ToFahrenheit(celsius) : celsius);
}

double CTemperatureField::Celsius() const
{
    const double shown = m_value->GetValue();
    return m_fahrenheit ? ToCelsius(shown) : shown;
}

bool CTemperatureField::IsFahrenheit() const
{
    return m_fahrenheit;
}

void CTemperatureField::SetFahrenheit(bool fahrenheit)
{
    m_unit->setCurrentIndex(fahrenheit ? 1 : 0);
}

void CTemperatureField::OnUnitChosen()
{
    const bool fahrenheit = m_unit->currentIndex() == 1;
    if (fahrenheit == m_fahrenheit) {
        return;
    }
    // Read the value before the flag flips, since Celsius() interprets the shown number by that
    // flag. 20 °C is then shown as 68 °F.
    const double celsius = Celsius();
    m_fahrenheit = fahrenheit;
    ApplyRange();
    SetCelsius(celsius);
    Q_EMIT UnitChanged(fahrenheit);
}

}  // namespace quorvant
