/*
 * Shows five weather instruments that all paint from one shared WeatherState. New readings and
 * unit choices change that state and then ask the pictures to repaint, which happens only while
 * the window is open. Units and position are loaded in the constructor and written back when the
 * window closes or is destroyed open. The m_open flag, not the widget's visibility, decides
 * whether opening, closing and repainting have any effect.
 */
#include "app/dialogs/CWeatherDlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "app/dialogs/DialogLayout.h"
#include "core/qt/GRegistry.h"

namespace quorvant {
namespace {

const QString kRegistryKey = QStringLiteral("Weather Dialog");

struct PictureEntry {
    WeatherInstrument instrument;
    const char* title;
};

// The order here is the left-to-right order in both the window and Render. The count must stay in
// step with the five slots of m_pictures and the factor 5 in Render.
constexpr PictureEntry kPictures[] = {
    {WeatherInstrument::Compass, "Wind Direction"},  {WeatherInstrument::WindSpeed, "Wind Speed"},
    {WeatherInstrument::Temperature, "Temperature"}, {WeatherInstrument::Humidity, "Rel. Humidity"},
    {WeatherInstrument::WindChill, "Wind Chill"},
};

}  // namespace

CWeatherPicture::CWeatherPicture(WeatherInstrument instrument, const WeatherState& state,
                                 QWidget* parent)
    : QWidget(parent), m_instrument(instrument), m_state(state)
{
    setMinimumSize(m_instrument == WeatherInstrument::Compass ? QSize(150, 150) : QSize(80, 150));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

QSize CWeatherPicture::sizeHint() const
{
    return m_instrument == WeatherInstrument::Compass ? QSize(220, 240) : QSize(110, 240);
}

void CWeatherPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    WeatherPainter::Paint(painter, rect(), m_instrument, m_state);
}

CWeatherDlg::CWeatherDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Weather Data"));
    setModal(false);
    auto* grid = new QGridLayout;
    int column = 0;
    for (const PictureEntry& entry : kPictures) {
        auto* title = new QLabel(QString::fromLatin1(entry.title));
        title->setAlignment(Qt::AlignCenter);
        // The picture keeps a reference to m_state, not a copy, so later changes to the state need
        // only a repaint to show.
        auto* picture = new CWeatherPicture(entry.instrument, m_state);
        picture->setObjectName(QString::fromLatin1(entry.title));
        m_pictures[static_cast<std::size_t>(column)] = picture;
        grid->addWidget(title, 0, column);
        grid->addWidget(picture, 1, column);
        grid->setColumnStretch(column, entry.instrument == WeatherInstrument::Compass ? 2 : 1);
        ++column;
    }
    m_speedUnit = new QComboBox;
    FillList(m_speedUnit, {{" m/s", 0}, {" km/h", 1}, {" mph", 2}});
    m_temperatureUnit = new QComboBox;
    FillList(m_temperatureUnit, {{" Celsius", 0}, {" Fahrenheit", 1}});
    auto* units = new QFormLayout;
    units->addRow(QStringLiteral("Wind Speed Unit"), m_speedUnit);
    units->addRow(QStringLiteral("Temperature Unit"), m_temperatureUnit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addLayout(units);

    // Load after the lists are filled, because the stored units are selected by their data, and
    // before the connections below, so that restoring a unit does not run the change handlers.
    LoadSettings();
    connect(m_speedUnit, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_state.speedUnit = m_speedUnit->itemData(index).toInt();
        Repaint();
    });
    connect(m_temperatureUnit, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_state.temperatureUnit = m_temperatureUnit->itemData(index).toInt();
        Repaint();
    });
}

// Covers a window destroyed while still open; after a normal close the settings are already saved.
// OpenChanged is not emitted here.
CWeatherDlg::~CWeatherDlg()
{
    if (m_open) {
        SaveSettings();
    }
}

// Reading stops at the first value that is missing, so a half-written key keeps its defaults
// from there on.
void CWeatherDlg::LoadSettings()
{
    GRegistry registry;
    if (registry.Open(RegistryRoot::CurrentUser, kRegistryKey, false)) {
        int speed = 0;
        int temperature = 0;
        if (registry.ReadInt(QStringLiteral("Speed Unit"), speed)) {
            m_state.speedUnit = speed;
            if (registry.ReadInt(QStringLiteral("Temp Unit"), temperature)) {
                m_state.temperatureUnit = temperature;
                if (registry.ReadInt(QStringLiteral("Screen X"), m_screenX)) {
                    registry.ReadInt(QStringLiteral("Screen Y"), m_screenY);
                }
            }
        }
    }
    // A stored number that matches no list entry is replaced by the default, which keeps the state
    // and the list in agreement.
    if (!SelectByData(m_speedUnit, m_state.speedUnit)) {
        m_state.speedUnit = WeatherState::kMetresPerSecond;
        m_speedUnit->setCurrentIndex(0);
    }
    if (!SelectByData(m_temperatureUnit, m_state.temperatureUnit)) {
        m_state.temperatureUnit = WeatherState::kCelsius;
        m_temperatureUnit->setCurrentIndex(0);
    }
}

void CWeatherDlg::SaveSettings()
{
    // The position is taken only from a visible window; otherwise the last known coordinates are
    // written again.
    if (isVisible()) {
        m_screenX = pos().x();
        m_screenY = pos().y();
    }
    GRegistry registry;
    if (!registry.Open(RegistryRoot::CurrentUser, kRegistryKey, true)) {
        return;
    }
    registry.WriteInt(QStringLiteral("Speed Unit"), m_state.speedUnit);
    registry.WriteInt(QStringLiteral("Temp Unit"), m_state.temperatureUnit);
    registry.WriteInt(QStringLiteral("Screen X"), m_screenX);
    registry.WriteInt(QStringLiteral("Screen Y"), m_screenY);
}

void CWeatherDlg::Show()
{
    if (m_open) {
        raise();
        return;
    }
    // Both coordinates must be at least -8999. The unset value -9999 fails, so the window is not
    // moved, while a position on a screen to the left, such as -1920, still passes.
    if (m_screenX >= kNoPosition + 1000 && m_screenY >= kNoPosition + 1000) {
        move(m_screenX, m_screenY);
    }
    m_open = true;
    show();
    Q_EMIT OpenChanged(true);
}

void CWeatherDlg::SetWeather(double temperature, double humidity, double windSpeed,
                             double windDirection)
{
    // The state is updated even when the window is closed, so the latest values appear as soon as
    // it opens.
    m_state.SetWeather(temperature, humidity, windSpeed, windDirection);
    Repaint();
}

void CWeatherDlg::Repaint()
{
    if (!m_open) {
        return;
    }
    for (CWeatherPicture* picture : m_pictures) {
        picture->update();
    }
}

QImage CWeatherDlg::Render(const QSize& pictureSize) const
{
    // One cell per instrument: a picture size of 110 x 240 gives an image of 550 x 240, with the
    // second cell starting at x = 110. The 2-pixel margin on each side leaves 106 x 236 to paint
    // in.
    QImage image(pictureSize.width() * 5, pictureSize.height(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Button));
    QPainter painter(&image);
    int index = 0;
    for (const PictureEntry& entry : kPictures) {
        const QRect area(QPoint(index * pictureSize.width(), 0), pictureSize);
        WeatherPainter::Paint(painter, area.adjusted(2, 2, -2, -2), entry.instrument, m_state);
        ++index;
    }
    return image;
}

// Shared by closeEvent and reject. QDialog's own closeEvent can call reject in turn, so the m_open
// check keeps the saving and the signal to one per closing.
void CWeatherDlg::Closed()
{
    if (!m_open) {
        return;
    }
    SaveSettings();
    m_open = false;
    Q_EMIT OpenChanged(false);
}

void CWeatherDlg::closeEvent(QCloseEvent* event)
{
    // Must run before the base class hides the window, or SaveSettings would no longer see it
    // visible and would miss its last position.
    Closed();
    QDialog::closeEvent(event);
}

void CWeatherDlg::reject()
{
    Closed();
    QDialog::reject();
}

}  // namespace quorvant
