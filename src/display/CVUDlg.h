#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

#include <array>

#include "display/VuMeterState.h"

namespace quorvant {

// The level meter: readouts and a bar with its scale, fed by the acquisition cycle with the
// operations below. The scale top can be dragged with the mouse or snapped by a double click,
// and it is remembered between runs ("Meter", "Scale Top").
class CVUDlg : public QWidget {
    Q_OBJECT

public:
    explicit CVUDlg(QWidget* parent = nullptr);
    ~CVUDlg() override;

    // The top is raised in steps of 5 dB until it is at least the range.
    void SetScale(double top, double range);
    void SetPeakReference(double first, double second);
    void SetWarningLevels(double firstWarning, double leqWarning);
    void SetLevels(double maxHold, double lmax, double level, double leq, bool fast, int weighting);
    void SetBars(const std::array<double, VuMeterState::kBarCount>& bars, bool overload1,
                 bool overload2);
    void ClearBars(bool repaint);
    void Redraw();

    const VuMeterState& State() const { return m_state; }
    // The meter as it would be painted at `size`.
    QImage Render(const QSize& size) const;

    // The top a double click chooses for a given reference level.
    static double DoubleClickTop(double reference);
    // The meter's tooltip for the configured microphone and reading rate.
    // The tooltip as rich text at most 200 pixels wide, wrapping where it must.
    static QString TooltipHtml(const QString& text);
    static QString TooltipText(const QString& micFile, int micClass, double sensitivity,
                               unsigned readingRateMs);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    QSize sizeHint() const override { return {106, 400}; }

private:
    void LoadScaleTop();
    void SaveScaleTop() const;
    void ScheduleRepaint();

    VuMeterState m_state;
    double m_doubleClickReference = 0.0;
    QRect m_scaleRect;
    bool m_dragging = false;
    int m_dragStartY = 0;
    double m_dragStartTop = 0.0;
};

}  // namespace quorvant
