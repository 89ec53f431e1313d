#include "display/CRemLeqPanel.h"

#include <QFontMetrics>
#include <QHBoxLayout>

#include <QPushButton>
#include <algorithm>

#include "display/GIntSpinButton.h"
#include "leq/CRemainingLEQ.h"

namespace quorvant {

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
    layout->setSpacing(4);
    m_minutes->SetRange(1, kMaximumMinutes);
    FitFieldWidth();
    m_restart->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_minutes);
    layout->addWidget(m_restart);
    connect(m_minutes, &GIntSpinButton::Edited, this, &CRemLeqPanel::PerformanceTimeEdited);
    connect(m_restart, &QPushButton::clicked, this, &CRemLeqPanel::Restart);
    UpdatePanel();
    adjustSize();
}

void CRemLeqPanel::FitFieldWidth()
{
    const QFontMetrics metrics(font());
    m_minutes->setFixedWidth(metrics.horizontalAdvance(QStringLiteral("100800")) +
                             2 * metrics.height());
}

void CRemLeqPanel::FitToLineHeight(int lineHeight)
{
    if (lineHeight == m_lineHeight) {
        return;
    }
    m_lineHeight = lineHeight;
    QFont scaled = font();
    scaled.setPixelSize(std::clamp(lineHeight * 3 / 5, 10, 48));
    setFont(scaled);
    FitFieldWidth();
    adjustSize();
}

void CRemLeqPanel::UpdatePanel()
{
    m_minutes->SetValue(static_cast<int>(m_calculator.PerformanceTime() / 60));
}

void CRemLeqPanel::PerformanceTimeEdited()
{
    const auto seconds = static_cast<std::uint32_t>(m_minutes->GetValue()) * 60u;
    if (seconds == m_calculator.PerformanceTime()) {
        return;
    }
    RemainingLeqSettings settings = m_calculator.Settings();
    settings.performanceTime = seconds;
    m_calculator.Reset(settings);
    Q_EMIT Changed();
}

void CRemLeqPanel::Restart()
{
    m_calculator.Restart();
    m_calculator.ClearUserPeriod();
    Q_EMIT Changed();
}

}  // namespace quorvant
