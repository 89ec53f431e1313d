#include "app/shell/CMeterToolbar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include "app/dialogs/DialogLayout.h"
#include "display/CHoverToggleButton.h"

namespace quorvant {
namespace {

QIcon StandardIcon(QWidget* widget, QStyle::StandardPixmap which)
{
    return widget->style()->standardIcon(which);
}

// Selects the entry carrying `value` without telling anyone: the choice came from outside.
void SelectQuietly(QComboBox* list, int value)
{
    const QSignalBlocker quiet(list);
    SelectByData(list, value);
}

}  // namespace

CMeterToolbar::CMeterToolbar(QWidget* parent) : QToolBar(QStringLiteral("Meter Toolbar"), parent)
{
    setObjectName(QStringLiteral("MeterToolbar"));
    m_start = new CHoverToggleButton;
    m_start->SetBitmaps(StandardIcon(this, QStyle::SP_MediaPlay));
    m_start->SetState(CHoverToggleButton::kUp);
    m_start->setToolTip(QStringLiteral("Start log (When flashing is logging scheduled)"));
    m_stop = new CHoverToggleButton;
    m_stop->SetBitmaps(StandardIcon(this, QStyle::SP_MediaStop));
    m_stop->SetState(CHoverToggleButton::kDown);
    m_stop->setToolTip(QStringLiteral("Stop log"));
    m_reset = new CHoverToggleButton;
    m_reset->SetBitmaps(StandardIcon(this, QStyle::SP_BrowserReload));
    m_reset->setToolTip(QStringLiteral("Reset Leq"));
    addWidget(m_start);
    addWidget(m_stop);
    addWidget(m_reset);
    addSeparator();

    m_elapsed = new QLineEdit;
    m_elapsed->setReadOnly(true);
    m_elapsed->setFixedWidth(110);
    m_elapsed->setFocusPolicy(Qt::NoFocus);
    AddLabelled(QStringLiteral("Elapsed Time"), m_elapsed,
                QStringLiteral("Elapsed time since Leq calculation started"));
    m_weighting = new QComboBox;
    FillList(m_weighting, {{" A", 0}, {" C", 2}, {" Z", 6}});
    AddLabelled(QStringLiteral("Weighting"), m_weighting,
                QStringLiteral("The weighting choice for L/Lmax and Leq"));
    m_integration = new QComboBox;
    FillList(m_integration, {{" F", 1}, {" S", 0}});
    AddLabelled(QStringLiteral("Integration"), m_integration,
                QStringLiteral("Integration time for the meter"));
    m_scaleTop = MakeScaleList({160, 140, 130, 120, 110, 100, 90, 80, 70, 60});
    AddLabelled(QStringLiteral("Scale Top"), m_scaleTop, QString());
    m_scaleRange = MakeScaleList({120, 100, 80, 60, 50, 40, 30, 20});
    AddLabelled(QStringLiteral("Scale Range"), m_scaleRange,
                QStringLiteral("The dB range for the graphs"));

    connect(m_start, &QAbstractButton::clicked, this, [this] {
        m_start->SetState(CHoverToggleButton::kDown);  // stays down until the log state is told
        Q_EMIT StartRequested();
    });
    connect(m_stop, &QAbstractButton::clicked, this, [this] {
        m_stop->SetState(CHoverToggleButton::kDown);
        Q_EMIT StopRequested();
    });
    connect(m_reset, &QAbstractButton::clicked, this, &CMeterToolbar::ResetRequested);
    connect(m_weighting, &QComboBox::activated, this,
            [this] { Q_EMIT WeightingChosen(m_weighting->currentData().toInt()); });
    connect(m_integration, &QComboBox::activated, this,
            [this] { Q_EMIT FastChosen(m_integration->currentData().toInt() == 1); });
    connect(m_scaleTop, &QComboBox::activated, this,
            [this] { Q_EMIT ScaleTopChosen(m_scaleTop->currentData().toInt()); });
    connect(m_scaleRange, &QComboBox::activated, this,
            [this] { Q_EMIT ScaleRangeChosen(m_scaleRange->currentData().toInt()); });
    SetLogging(false, false);
}

void CMeterToolbar::AddLabelled(const QString& label, QWidget* control, const QString& tip)
{
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(6, 0, 6, 0);
    row->setSpacing(4);
    row->addWidget(new QLabel(label));
    row->addWidget(control);
    control->setToolTip(tip);
    holder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    addWidget(holder);
}

QComboBox* CMeterToolbar::MakeScaleList(std::initializer_list<int> values)
{
    auto* list = new QComboBox;
    list->addItem(QStringLiteral(" Auto"), -1);
    for (int value : values) {
        list->addItem(QStringLiteral(" %1dB").arg(value), value);
    }
    return list;
}

void CMeterToolbar::SetLogging(bool logging, bool weightingAllowed)
{
    if (logging) {
        m_elapsed->clear();
    }
    m_start->SetState(logging ? CHoverToggleButton::kDown : CHoverToggleButton::kUp);
    m_stop->SetState(logging ? CHoverToggleButton::kUp : CHoverToggleButton::kDown);
    m_start->SetBitmaps(StandardIcon(this, QStyle::SP_MediaPlay));
    m_flashPhase = false;
    m_weighting->setEnabled(!logging && weightingAllowed);
    m_integration->setEnabled(!logging);
}

void CMeterToolbar::SetElapsedText(const QString& text)
{
    if (m_elapsed->text() != text) {
        m_elapsed->setText(text);
    }
}

void CMeterToolbar::ShowWeighting(int code)
{
    SelectQuietly(m_weighting, code);
}
void CMeterToolbar::ShowFast(bool fast)
{
    SelectQuietly(m_integration, fast ? 1 : 0);
}
void CMeterToolbar::ShowScaleTop(int top)
{
    SelectQuietly(m_scaleTop, top);
}
void CMeterToolbar::ShowScaleRange(int range)
{
    SelectQuietly(m_scaleRange, range);
}

void CMeterToolbar::FlashStart()
{
    m_flashPhase = !m_flashPhase;
    m_start->SetBitmaps(
        StandardIcon(this, m_flashPhase ? QStyle::SP_MediaSeekForward : QStyle::SP_MediaPlay));
}

}  // namespace quorvant
