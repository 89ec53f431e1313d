/*
 * Shows the performance time in minutes beside a restart button, and passes changes of either to
 * the calculator. The calculator holds the time in seconds; UpdatePanel reads it into the field,
 * and PerformanceTimeEdited writes it back. After changing the calculator, the handlers emit
 * Changed so that listeners can refresh. FitTo scales the font and the controls to the space the
 * owner offers.
 */
#include "display/CRemLeqPanel.h"

#include <QFontMetrics>
#include <QHBoxLayout>

#include <QPushButton>
#include <algorithm>

#include "display/GIntSpinButton.h"
#include "leq/CRemainingLEQ.h"

namespace quorvant {

namespace {

constexpr int kSpacing = 4;
constexpr int kSmallestFont = 8;
constexpr int kLargestFont = 48;

// Room for the largest performance time and the spin arrows.
int FieldWidth(const QFontMetrics& metrics)
{
    return metrics.horizontalAdvance(QStringLiteral("100800")) + 2 * metrics.height();
}

// The button's whole text with a little frame, not the style's wider default.
int ButtonWidth(const QFontMetrics& metrics, const QString& text)
{
    // The ampersand only marks the shortcut key and is not drawn as a letter, so it must not add
    // width.
    return metrics.horizontalAdvance(QString(text).remove(QLatin1Char('&'))) + metrics.height();
}

}  // namespace

CRemLeqPanel::CRemLeqPanel(CRemainingLEQ& calculator, QWidget* parent)
    : QWidget(parent),
      m_calculator(calculator),
      m_minutes(new GIntSpinButton),
      m_restart(new QPushButton(QStringLiteral("&Restart")))
{
    // The window paints everything under the panel itself.
    setAttribute(Qt::WA_NoSystemBackground);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kSpacing);
    m_minutes->SetRange(1, kMaximumMinutes);
    SizeControls();
    m_restart->setFocusPolicy(Qt::NoFocus);
    // The controls were created without a parent; adding them to the layout makes them children of
    // the panel, which then deletes them.
    layout->addWidget(m_minutes);
    layout->addWidget(m_restart);
    connect(m_minutes, &GIntSpinButton::Edited, this, &CRemLeqPanel::PerformanceTimeEdited);
    connect(m_restart, &QPushButton::clicked, this, &CRemLeqPanel::Restart);
    UpdatePanel();
    adjustSize();
}

int CRemLeqPanel::WidthFor(const QFont& font) const
{
    const QFontMetrics metrics(font);
    return FieldWidth(metrics) + kSpacing + ButtonWidth(metrics, m_restart->text());
}

void CRemLeqPanel::SizeControls()
{
    const QFontMetrics metrics(font());
    m_minutes->setFixedWidth(FieldWidth(metrics));
    m_restart->setFixedWidth(ButtonWidth(metrics, m_restart->text()));
}

void CRemLeqPanel::FitTo(int lineHeight, int room)
{
    // Repeated calls with the same space skip the font search and the resizing.
    if (lineHeight == m_lineHeight && room == m_room) {
        return;
    }
    m_lineHeight = lineHeight;
    m_room = room;
    QFont scaled = font();
    // Three fifths of the line height, within the limits: a height of 40 gives 24 pixels, and 100
    // gives 60, cut to 48.
    int pixels = std::clamp(lineHeight * 3 / 5, kSmallestFont, kLargestFont);
    scaled.setPixelSize(pixels);
    // Shrinks pixel by pixel until both controls fit. A room of zero or less sets no width limit,
    // and the smallest font is kept even if it is still too wide.
    while (room > 0 && pixels > kSmallestFont && WidthFor(scaled) > room) {
        scaled.setPixelSize(--pixels);
    }
    // Must come before SizeControls, which measures with the panel's current font.
    setFont(scaled);
    SizeControls();
    adjustSize();
}

void CRemLeqPanel::UpdatePanel()
{
    // The division drops spare seconds: 5430 seconds show as 90 minutes.
    m_minutes->SetValue(static_cast<int>(m_calculator.PerformanceTime() / 60));
}

void CRemLeqPanel::PerformanceTimeEdited()
{
    const auto seconds = static_cast<std::uint32_t>(m_minutes->GetValue()) * 60u;
    // An edit that leaves the time as it is must not reset the calculator.
    if (seconds == m_calculator.PerformanceTime()) {
        return;
    }
    // Starts from a copy of the current settings, so Reset changes the performance time and keeps
    // the rest.
    RemainingLeqSettings settings = m_calculator.Settings();
    settings.performanceTime = seconds;
    m_calculator.Reset(settings);
    Q_EMIT Changed();
}

void CRemLeqPanel::Restart()
{
    m_calculator.Restart();
    // Both calls come before the signal, so listeners see the calculator with the user period
    // already cleared.
    m_calculator.ClearUserPeriod();
    Q_EMIT Changed();
}

}  // namespace quorvant
