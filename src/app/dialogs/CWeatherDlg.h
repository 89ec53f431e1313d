#pragma once

#include <QDialog>
#include <QWidget>

#include <array>

#include "display/WeatherPainter.h"
#include "display/WeatherState.h"

class QComboBox;

namespace quorvant {

// One instrument of the weather window, painted from the window's state.
class CWeatherPicture : public QWidget {
public:
    CWeatherPicture(WeatherInstrument instrument, const WeatherState& state,
                    QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    WeatherInstrument m_instrument;
    const WeatherState& m_state;
};

// "Weather Data": a modeless window with the compass, the wind-speed bar, the thermometer, the
// humidity bar and the wind-chill thermometer, fed with every set of weather values the main
// view reads. The values are kept while the window is closed, and the chosen units and the
// window's position are remembered under "Weather Dialog".
class CWeatherDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kNoPosition = -9999;

    explicit CWeatherDlg(QWidget* parent = nullptr);
    ~CWeatherDlg() override;

    // Opens the window unless it is open already.
    void Show();
    bool IsOpen() const { return m_open; }
    // Stores the values (degrees Celsius, percent, m/s, degrees; -255 when not read), works out
    // the wind chill, and repaints when the window is open.
    void SetWeather(double temperature, double humidity, double windSpeed, double windDirection);

    const WeatherState& State() const { return m_state; }
    QComboBox* SpeedUnitList() const { return m_speedUnit; }
    QComboBox* TemperatureUnitList() const { return m_temperatureUnit; }
    // The five instruments into one image, as the window shows them.
    QImage Render(const QSize& pictureSize) const;
    // Closes the window (Cancel, Esc, the toolbar button).
    void reject() override;

Q_SIGNALS:
    void OpenChanged(bool open);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void LoadSettings();
    void SaveSettings();
    void Closed();
    void Repaint();

    WeatherState m_state;
    bool m_open = false;
    int m_screenX = kNoPosition;
    int m_screenY = kNoPosition;
    std::array<CWeatherPicture*, 5> m_pictures{};
    QComboBox* m_speedUnit;
    QComboBox* m_temperatureUnit;
};

}  // namespace quorvant
