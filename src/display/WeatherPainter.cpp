/*
 * Draws one weather instrument at a time, either a compass rose or a vertical bar scale, from the
 * values passed in, and keeps nothing between calls. Paint tests whether the value exists, picks
 * normal or grey colours from that, and hands both to the painter of the instrument. The bar
 * instruments share one path: ScaleIn lays out the frame, DrawScale draws its outline and numbers,
 * and DrawBar fills it, so the bar must be given the same BarScale as the labels. The text row at
 * the bottom takes either the value or "Invalid".
 */
#include "display/WeatherPainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "display/PrintfNumber.h"

namespace quorvant {

const QColor WeatherPainter::kBlueBar(0, 0, 255);
const QColor WeatherPainter::kRedBar(255, 0, 0);
const QColor WeatherPainter::kHumidityBar(0, 255, 254);

// The palette of a single Paint call. `available` travels with it so that the instrument painters
// can leave out pointer, bar and value text without testing the state again.
struct WeatherPainter::Colours {
    QColor background;
    QColor text;
    QColor lines;
    bool available;
};

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRedAboveMs = 20.0;
constexpr int kMarginTop = 14;
constexpr int kTextRow = 22;     // below every instrument: its value
constexpr int kLabelWidth = 34;  // left of every scale: its numbers

// The scale of a bar instrument: divisions, their step and the area they take.
struct BarScale {
    int divisions;
    double step;
    QRect frame;
    double DivisionHeight() const { return static_cast<double>(frame.height()) / divisions; }
};

// Turns 10 points into pixels with the vertical resolution of the target, so the text keeps its
// physical size on screen and paper: 96 dpi gives 960 / 72 = 13 pixels, 600 dpi gives 83. The
// floor of 1 is needed because setPixelSize accepts only positive sizes.
QFont InstrumentFont(const QPainter& painter)
{
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    const int dpi = painter.device() != nullptr ? painter.device()->logicalDpiY() : 96;
    font.setPixelSize(std::max(1, 10 * dpi / 72));
    return font;
}

// Angles run clockwise from the top, as compass directions do: the sine moves x, and the cosine is
// subtracted because y grows downwards. With radius 10, 0 degrees lies 10 above the centre and 90
// degrees lies 10 to its right.
QPointF Polar(const QPointF& centre, double radius, double degrees)
{
    const double angle = degrees * kPi / 180.0;
    return {centre.x() + radius * std::sin(angle), centre.y() - radius * std::cos(angle)};
}

// Draws with whatever pen is current, so the caller must set the text colour first.
void DrawValueText(QPainter& painter, const QRect& area, const QString& text)
{
    const QRect row(area.left(), area.bottom() - kTextRow, area.width(), kTextRow);
    painter.drawText(row, Qt::AlignCenter, text);
}

BarScale ScaleIn(const QRect& area, int divisions, double step)
{
    const int top = area.top() + kMarginTop;
    const int bottom = area.bottom() - kTextRow - 8;
    // The bar takes a fifth of the area, held between 10 and 28 pixels. In an area 100 wide it is
    // 20 wide and starts 40 in; in one 60 wide, the centred offset of 24 gives way to the 34 of
    // the label column.
    const int width = std::clamp(area.width() / 5, 10, 28);
    const int left = area.left() + std::max(kLabelWidth, (area.width() - width) / 2);
    // A height of at least 1 keeps DivisionHeight positive when the area is too low for its
    // margins.
    return {divisions, step, QRect(left, top, width, std::max(1, bottom - top))};
}

// The frame, ticks and labels of a vertical scale; `first` is the number at the bottom.
void DrawScale(QPainter& painter, const BarScale& scale, double first, const QColor& lines,
               const QColor& text)
{
    painter.setPen(QPen(lines, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(scale.frame);
    const QFontMetrics metrics(painter.font());
    // The bound is inclusive because six divisions have seven ticks and numbers.
    for (int i = 0; i <= scale.divisions; ++i) {
        // Each tick is measured from the bottom, not from the previous tick, so rounding errors do
        // not add up: divisions of 16.5 pixels put the ticks 0, 17, 33 and 50 pixels up.
        const int y =
            scale.frame.bottom() - static_cast<int>(std::lround(i * scale.DivisionHeight()));
        painter.setPen(QPen(lines, 1));
        painter.drawLine(scale.frame.left() - 5, y, scale.frame.left(), y);
        painter.setPen(text);
        const QString label =
            PrintfNumber("%d", static_cast<int>(std::lround(first + i * scale.step)));
        // The box ends 6 pixels left of the frame, just beyond the 5-pixel tick, and is centred on
        // the tick's height.
        const QRect box(scale.frame.left() - 6 - kLabelWidth, y - metrics.height() / 2, kLabelWidth,
                        metrics.height());
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, label);
    }
}

// A bar rising from the bottom of the scale by `value` (in the scale's numbers above its first).
void DrawBar(QPainter& painter, const BarScale& scale, double value, const QColor& colour)
{
    // A value of 45 with steps of 30 and divisions 20 pixels high gives 45 / 30 * 20 = 30 pixels.
    // The clamp fills the frame for values above the scale and draws nothing for those below it.
    const double height =
        std::clamp(value / scale.step * scale.DivisionHeight(), 0.0, double(scale.frame.height()));
    const int pixels = static_cast<int>(std::lround(height));
    if (pixels <= 0) {
        return;
    }
    // The side insets leave the outline visible. The + 1 is needed because QRect's bottom is
    // inclusive: the last filled row is then exactly frame.bottom().
    painter.fillRect(QRect(scale.frame.left() + 2, scale.frame.bottom() - pixels + 1,
                           scale.frame.width() - 3, pixels),
                     colour);
}

}  // namespace

bool WeatherPainter::Available(WeatherInstrument instrument, const WeatherState& state)
{
    // Zero is a real reading for wind and humidity, so only negatives count as missing there.
    // Temperatures may be negative and are compared with the -255 marker instead; calm air, at
    // -254, therefore still counts as available.
    switch (instrument) {
        case WeatherInstrument::Compass:
            return state.windDirection >= 0.0;
        case WeatherInstrument::WindSpeed:
            return state.windSpeed >= 0.0;
        case WeatherInstrument::Temperature:
            return state.temperature > WeatherState::kNotAvailable;
        case WeatherInstrument::Humidity:
            return state.humidity >= 0.0;
        case WeatherInstrument::WindChill:
            return state.windChill > WeatherState::kNotAvailable;
    }
    return false;
}

void WeatherPainter::Paint(QPainter& painter, const QRect& area, WeatherInstrument instrument,
                           const WeatherState& state)
{
    const bool available = Available(instrument, state);
    const Colours colours{available ? QColor(Qt::white) : QColor(96, 96, 96),
                          available ? QColor(Qt::black) : QColor(192, 192, 192),
                          available ? QColor(Qt::black) : QColor(128, 128, 128), available};
    // Clip, font, pen and hints are changed below; the matching restore gives the caller its
    // painter back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setClipRect(area);
    painter.fillRect(area, colours.background);
    painter.setFont(InstrumentFont(painter));
    painter.setBackgroundMode(Qt::TransparentMode);
    switch (instrument) {
        case WeatherInstrument::Compass:
            PaintCompass(painter, area, state, colours);
            break;
        case WeatherInstrument::WindSpeed:
            PaintWindSpeed(painter, area, state, colours);
            break;
        case WeatherInstrument::Temperature:
            PaintThermometer(painter, area, state.temperature, false, state.temperatureUnit,
                             colours);
            break;
        case WeatherInstrument::Humidity:
            PaintHumidity(painter, area, state, colours);
            break;
        case WeatherInstrument::WindChill:
            // Calm is a marker stored in place of a temperature, so it is recognised here and
            // passed as a flag, and the thermometer never draws -254 as a reading.
            PaintThermometer(painter, area, state.windChill, state.windChill == WeatherState::kCalm,
                             state.temperatureUnit, colours);
            break;
    }
    // The instrument painters write no value text when the value is missing, which leaves the row
    // free for this word.
    if (!available) {
        painter.setPen(colours.text);
        DrawValueText(painter, area, QStringLiteral("Invalid"));
    }
    painter.restore();
}

void WeatherPainter::PaintCompass(QPainter& painter, const QRect& area, const WeatherState& state,
                                  const Colours& colours)
{
    const QRect rose = area.adjusted(0, 0, 0, -kTextRow);
    const QPointF centre = QRectF(rose).center();
    const int half = std::min(rose.width(), rose.height()) / 2;
    // The 32 pixels leave room for the ring around the dial, which is 8 wide: a rose 200 pixels
    // across has half = 100, a dial radius of 68 and an outer radius of 76. The minimum of 4 keeps
    // the radius positive in tiny areas.
    const double d = std::max(4, half - 32);
    painter.setPen(QPen(colours.lines, 2));
    painter.setBrush(colours.available ? QColor(230, 236, 244) : QColor(112, 112, 112));
    painter.drawEllipse(centre, d + 8, d + 8);
    painter.setBrush(colours.background);
    painter.drawEllipse(centre, d, d);
    painter.setPen(QPen(colours.lines, 1));
    // Forty ticks stand 9 degrees apart, so every fifth one falls on a multiple of 45 degrees,
    // where the named points are, and is drawn longer.
    for (int tick = 0; tick < 40; ++tick) {
        const double length = tick % 5 == 0 ? 8.0 : 4.0;
        painter.drawLine(Polar(centre, d - length, tick * 9.0), Polar(centre, d, tick * 9.0));
    }
    static const char* const kPoints[] = {"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
    const QFontMetrics metrics(painter.font());
    painter.setPen(colours.text);
    // A small rose has room for the four main points only.
    const int pointStep = d < 60.0 ? 2 : 1;
    for (int point = 0; point < 8; point += pointStep) {
        const QPointF at = Polar(centre, d - 10 - metrics.height() * 0.6, point * 45.0);
        const QRectF box(at.x() - 20, at.y() - metrics.height() / 2.0, 40, metrics.height());
        painter.drawText(box, Qt::AlignCenter, QString::fromLatin1(kPoints[point]));
    }
    if (colours.available) {
        const double direction = state.windDirection;
        // The tip lies at half - 26 while the dial ends at half - 32, so the pointer reaches 6
        // pixels into the ring unless the minimum radius applies.
        const QPointF tip = Polar(centre, (half - 28) + 2, direction);
        QPainterPath arrow;
        arrow.moveTo(tip);
        arrow.lineTo(Polar(centre, 6, direction - 90.0));
        arrow.lineTo(Polar(centre, 6, direction + 90.0));
        arrow.closeSubpath();
        painter.fillPath(arrow, kRedBar);
        DrawValueText(painter, area,
                      WeatherState::CompassPoint(direction) + PrintfNumber(" %.0lf", direction) +
                          QStringLiteral("\u00b0"));
    }
    // The hub is drawn last because its radius of 9 has to cover the pointer's base, which extends
    // 6 pixels to either side of the centre.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colours.lines);
    painter.drawEllipse(centre, 9, 9);
}

void WeatherPainter::PaintWindSpeed(QPainter& painter, const QRect& area, const WeatherState& state,
                                    const Colours& colours)
{
    const int unit = state.speedUnit;
    // The scales end at 180 km/h, 120 mph and 50 m/s; any other unit value is treated as m/s, as
    // SpeedInUnit does.
    const BarScale scale = unit == WeatherState::kKilometresPerHour ? ScaleIn(area, 6, 30.0)
                           : unit == WeatherState::kMilesPerHour    ? ScaleIn(area, 6, 20.0)
                                                                    : ScaleIn(area, 5, 10.0);
    DrawScale(painter, scale, 0.0, colours.lines, colours.text);
    // The scale is already drawn by now, so a missing value still leaves a grey instrument with
    // its numbers.
    if (!colours.available) {
        return;
    }
    // The bar's length follows the chosen unit but its colour is decided in m/s, so it turns red
    // above the same wind in every unit: 20 m/s, which is 72 km/h.
    DrawBar(painter, scale, WeatherState::SpeedInUnit(state.windSpeed, unit),
            state.windSpeed > kRedAboveMs ? kRedBar : kBlueBar);
    painter.setPen(colours.text);
    DrawValueText(painter, area, WeatherState::SpeedText(state.windSpeed, unit));
}

void WeatherPainter::PaintHumidity(QPainter& painter, const QRect& area, const WeatherState& state,
                                   const Colours& colours)
{
    const BarScale scale = ScaleIn(area, 5, 20.0);
    DrawScale(painter, scale, 0.0, colours.lines, colours.text);
    if (!colours.available) {
        return;
    }
    DrawBar(painter, scale, state.humidity, kHumidityBar);
    painter.setPen(colours.text);
    DrawValueText(painter, area, PrintfNumber("%.0lf%%", state.humidity));
}

void WeatherPainter::PaintThermometer(QPainter& painter, const QRect& area, double celsius,
                                      bool calm, int unit, const Colours& colours)
{
    const double value = WeatherState::TemperatureInUnit(celsius, unit);
    const bool shown = colours.available && !calm;
    // Without a reading to follow, the scale takes a fixed start, since the -255 and -254 markers
    // would drag it far below any useful range.
    const int bottom = shown ? WeatherState::ThermometerBottom(value, unit)
                             : (unit == WeatherState::kFahrenheit ? 0 : -30);
    BarScale scale = ScaleIn(area, 6, 10.0);
    const int bulb = std::max(8, scale.frame.width());
    // The frame is shortened to make room for the bulb. This must come before DrawScale and
    // DrawBar, because both derive the division height from the frame.
    scale.frame.setBottom(scale.frame.bottom() - bulb / 2);
    // The colour depends on the Celsius value whatever the unit, so 30 degrees Fahrenheit is still
    // blue.
    const QColor fill = celsius > 0.0 ? kRedBar : kBlueBar;
    DrawScale(painter, scale, bottom, colours.lines, colours.text);
    const QRectF bulbBox(scale.frame.center().x() - bulb / 2.0 - 2, scale.frame.bottom() - 2,
                         bulb + 4, bulb + 4);
    painter.setPen(QPen(colours.lines, 1));
    painter.setBrush(shown ? fill : colours.background);
    painter.drawEllipse(bulbBox);
    if (colours.available) {
        if (shown) {
            // DrawBar counts from the first number of the scale, hence the subtraction: -12 on a
            // scale starting at -30 fills 18 degrees.
            DrawBar(painter, scale, value - bottom, fill);
        }
        painter.setPen(colours.text);
        DrawValueText(
            painter, area,
            calm ? QStringLiteral("calm...") : WeatherState::TemperatureText(celsius, unit));
    }
}

}  // namespace quorvant
