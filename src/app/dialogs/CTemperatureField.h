#pragma once

#include <QWidget>

class QComboBox;

namespace quorvant {

class GFloatSpinButton;

// A start temperature with its unit choice (" °C" / " °F"). Values go in and out in degrees
// Celsius; switching the unit converts the shown value.
class CTemperatureField : public QWidget {
    Q_OBJECT

public:
    explicit CTemperatureField(QWidget* parent = nullptr);

    void SetCelsius(double celsius);
    double Celsius() const;
    void SetFahrenheit(bool fahrenheit);
    bool IsFahrenheit() const;
    GFloatSpinButton* Field() const { return m_value; }

    static double ToFahrenheit(double celsius) { return celsius * 1.8 + 32.0; }
    static double ToCelsius(double fahrenheit) { return (fahrenheit - 32.0) / 1.8; }

Q_SIGNALS:
    void UnitChanged(bool fahrenheit);

private:
    void ApplyRange();
    void OnUnitChosen();

    GFloatSpinButton* m_value;
    QComboBox* m_unit;
    bool m_fahrenheit = false;
};

}  // namespace quorvant
