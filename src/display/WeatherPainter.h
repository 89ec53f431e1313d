#pragma once

#include <QColor>
#include <QRect>

#include "display/WeatherState.h"

class QPainter;

namespace quorvant {

// The five instruments of the weather window.
enum class WeatherInstrument { Compass, WindSpeed, Temperature, Humidity, WindChill };

// Paints one weather instrument from the state alone, into a widget, a printer or an image. An
// instrument whose value is not available turns grey and says "Invalid".
class WeatherPainter {
public:
    static const QColor kBlueBar;
    static const QColor kRedBar;
    static const QColor kHumidityBar;

    static void Paint(QPainter& painter, const QRect& area, WeatherInstrument instrument,
                      const WeatherState& state);
    // Whether the instrument has a value to show.
    static bool Available(WeatherInstrument instrument, const WeatherState& state);

private:
    struct Colours;
    static void PaintCompass(QPainter& painter, const QRect& area, const WeatherState& state,
                             const Colours& colours);
    static void PaintWindSpeed(QPainter& painter, const QRect& area, const WeatherState& state,
                               const Colours& colours);
    static void PaintHumidity(QPainter& painter, const QRect& area, const WeatherState& state,
                              const Colours& colours);
    static void PaintThermometer(QPainter& painter, const QRect& area, double celsius, bool calm,
                                 int unit, const Colours& colours);
};

}  // namespace quorvant
