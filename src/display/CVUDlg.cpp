/*
 * Keeps the state of the level meter, paints it through VuMeterPainter and lets the mouse move its
 * scale. The setters for references, warnings and levels just store their values; SetBars, or
 * Redraw, then schedules one paint that shows them all, so it belongs at the end of an update.
 * Painting also records where the scale lies and which level a double click will use. The scale
 * top is loaded on construction and saved on destruction.
 */
#include "display/CVUDlg.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "core/qt/GRegistry.h"
#include "display/VuMeterPainter.h"

namespace quorvant {
namespace {

const QString kMeterKey = QStringLiteral("Meter");
const QString kScaleTopValue = QStringLiteral("Scale Top");
constexpr double kLowestTop = -100.0;
constexpr double kHighestTop = 200.0;

}  // namespace

CVUDlg::CVUDlg(QWidget* parent) : QWidget(parent)
{
    // Qt does not erase the background with this attribute, so the painter has to cover the whole
    // widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(80, 120);
    LoadScaleTop();
}

CVUDlg::~CVUDlg()
{
    SaveScaleTop();
}

void CVUDlg::LoadScaleTop()
{
    GRegistry registry;
    double top = 0.0;
    // The current top stays if the key or value can't be read. A NaN would pass through the clamp,
    // so values that are not finite are refused first.
    if (registry.Open(RegistryRoot::CurrentUser, kMeterKey, false) &&
        registry.ReadDouble(kScaleTopValue, top) && std::isfinite(top)) {
        SetScale(std::clamp(top, kLowestTop, kHighestTop), m_state.scaleRange);
    }
}

void CVUDlg::SaveScaleTop() const
{
    GRegistry registry;
    if (registry.Open(RegistryRoot::CurrentUser, kMeterKey, true)) {
        registry.WriteDouble(kScaleTopValue, m_state.scaleTop);
    }
}

void CVUDlg::SetScale(double top, double range)
{
    // With a range of 100, a top of 92 goes to 97 and then 102. Raising the top this way keeps the
    // bottom of the scale at 0 or above.
    while (top < range) {
        top += 5.0;
    }
    m_state.scaleTop = top;
    m_state.scaleRange = range;
}

void CVUDlg::SetPeakReference(double first, double second)
{
    m_state.peakReference = first;
    m_state.secondReference = second;
}

void CVUDlg::SetWarningLevels(double firstWarning, double leqWarning)
{
    m_state.firstWarning = firstWarning;
    m_state.leqWarning = leqWarning;
}

void CVUDlg::SetLevels(double maxHold, double lmax, double level, double leq, bool fast,
                       int weighting)
{
    m_state.maxHold = maxHold;
    m_state.lmax = lmax;
    m_state.level = level;
    m_state.leq = leq;
    m_state.fast = fast;
    m_state.weighting = weighting;
}

void CVUDlg::SetBars(const std::array<double, VuMeterState::kBarCount>& bars, bool overload1,
                     bool overload2)
{
    m_state.bars = bars;
    m_state.overload1 = overload1;
    m_state.overload2 = overload2;
    ScheduleRepaint();
}

void CVUDlg::ClearBars(bool repaint)
{
    m_state.bars.fill(0.0);
    m_state.overload1 = false;
    m_state.overload2 = false;
    if (repaint) {
        ScheduleRepaint();
    }
}

void CVUDlg::Redraw()
{
    ScheduleRepaint();
}

// update() coalesces: several changes before the next paint cost one paint.
void CVUDlg::ScheduleRepaint()
{
    update();
}

// Uses the same painter as the widget but drops the returned scale rectangle, so an off-screen
// image does not disturb the mouse handling.
QImage CVUDlg::Render(const QSize& size) const
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    VuMeterPainter::Paint(painter, image.rect(), m_state);
    return image;
}

void CVUDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_scaleRect = VuMeterPainter::Paint(painter, rect(), m_state);
    // Captured at paint time, so a double click works from the level that was last drawn, not from
    // a newer one still waiting for a paint.
    m_doubleClickReference = m_state.bars[VuMeterState::kPeakHoldRingMax1];
}

// Leaves at least 2.5 above the reference and rounds up to a multiple of 5: 93 gives 95.5 and then
// 100, while 98 gives 100.5 and then 105. The caller's SetScale raises results below 100 to 100.
double CVUDlg::DoubleClickTop(double reference)
{
    const double v = reference + 2.5;
    if (v <= kLowestTop) {
        return kLowestTop;
    }
    const double top = std::ceil(v / 5.0) * 5.0;
    return std::min(top, kHighestTop);
}

void CVUDlg::mouseDoubleClickEvent(QMouseEvent*)
{
    SetScale(DoubleClickTop(m_doubleClickReference), 100.0);
    ScheduleRepaint();
}

void CVUDlg::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // Before the first paint the rectangle is empty and contains no point, so no drag can start.
    if (event->button() != Qt::LeftButton || !m_scaleRect.adjusted(1, 1, -1, -1).contains(at)) {
        return;
    }
    m_dragging = true;
    m_dragStartY = at.y();
    m_dragStartTop = m_state.scaleTop;
    setCursor(Qt::SizeVerCursor);
}

void CVUDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging || m_scaleRect.height() <= 0) {
        return;
    }
    const int y = std::clamp(event->position().toPoint().y(), 0, height() - 1);
    const double pixelsPerStep = m_scaleRect.height() / m_state.scaleRange * 5.0;
    // Steps are counted from the press, so rounding does not add up over many moves. With a scale
    // 400 pixels high and a range of 100, one step is 20 pixels; dragging down 45 gives 2 steps
    // and raises the top by 10.
    const int steps = static_cast<int>((y - m_dragStartY) / pixelsPerStep);
    const double top = std::clamp(m_dragStartTop + 5.0 * steps, kLowestTop, kHighestTop);
    if (top != m_state.scaleTop) {
        SetScale(top, 100.0);
        ScheduleRepaint();
    }
}

void CVUDlg::mouseReleaseEvent(QMouseEvent*)
{
    if (m_dragging) {
        m_dragging = false;
        unsetCursor();
    }
}

QString CVUDlg::TooltipHtml(const QString& text)
{
    // Escaping keeps text such as "<Unspecified>" from being read as a tag.
    return QStringLiteral("<table width=\"200\"><tr><td>%1</td></tr></table>")
        .arg(text.toHtmlEscaped());
}

QString CVUDlg::TooltipText(const QString& micFile, int micClass, double sensitivity,
                            unsigned readingRateMs)
{
    static const char* const kClasses[] = {"Unknown class", "Class 1", "Class 2"};
    const QString name =
        micFile.isEmpty() ? QStringLiteral("<Unspecified>") : QFileInfo(micFile).completeBaseName();
    // A class outside 0 to 2 falls back to the first text, so the table is not read past its ends.
    const char* classText = (micClass >= 0 && micClass <= 2) ? kClasses[micClass] : kClasses[0];
    return QStringLiteral(
               "Mic: %1 [%2]  Sensitivity: %3V/Pa         Device: Norvex, %4ms reading rate")
        .arg(name, QString::fromLatin1(classText), QString::number(sensitivity, 'f', 3))
        .arg(readingRateMs);
}

}  // namespace quorvant
