/*
 * Builds the bar's controls once, turns what the user does with them into signals, and shows the
 * state its owner passes in. A click or list choice is only emitted; SetLogging and the Show
 * methods bring the resulting state back. Each list entry carries a number as item data, which
 * serves in both directions. The two scale choices can move between two row layouts: m_twoRows
 * records where they are, and FitWidth decides from the width it is given.
 */
#include "app/shell/CMeterToolbar.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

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
    // The toolbar gets one widget holding both rows, so these layouts, not the toolbar's own,
    // decide where a control goes.
    m_controls = new QWidget;
    auto* rows = new QVBoxLayout(m_controls);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(2);
    m_firstRow = new QHBoxLayout;
    m_secondRow = new QHBoxLayout;
    for (QHBoxLayout* row : {m_firstRow, m_secondRow}) {
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        rows->addLayout(row);
    }
    m_firstRow->addWidget(m_start);
    m_firstRow->addWidget(m_stop);
    m_firstRow->addWidget(m_reset);
    auto* separator = new QFrame;
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    m_firstRow->addSpacing(4);
    m_firstRow->addWidget(separator);
    m_firstRow->addSpacing(4);

    m_elapsed = new QLineEdit;
    m_elapsed->setReadOnly(true);
    // Room for the longest elapsed time a log can show, and no more.
    m_elapsed->setFixedWidth(
        m_elapsed->fontMetrics().horizontalAdvance(QStringLiteral("99d23h59m59s")) +
        m_elapsed->fontMetrics().height());
    m_elapsed->setFocusPolicy(Qt::NoFocus);
    AddLabelled(QStringLiteral("Elapsed Time"), m_elapsed,
                QStringLiteral("Elapsed time since Leq calculation started"));
    m_weighting = new QComboBox;
    // The numbers are the item data: picking C emits WeightingChosen(2), and ShowWeighting(2)
    // looks for the same 2.
    FillList(m_weighting, {{" A", 0}, {" C", 2}, {" Z", 6}});
    AddLabelled(QStringLiteral("Weighting"), m_weighting,
                QStringLiteral("The weighting choice for L/Lmax and Leq"));
    m_integration = new QComboBox;
    FillList(m_integration, {{" F", 1}, {" S", 0}});
    AddLabelled(QStringLiteral("Integration"), m_integration,
                QStringLiteral("Integration time for the meter"));
    m_scaleTop = MakeScaleList({160, 140, 130, 120, 110, 100, 90, 80, 70, 60});
    m_scaleChoices.push_back(AddLabelled(QStringLiteral("Scale Top"), m_scaleTop, QString()));
    m_scaleRange = MakeScaleList({120, 100, 80, 60, 50, 40, 30, 20});
    m_scaleChoices.push_back(AddLabelled(QStringLiteral("Scale Range"), m_scaleRange,
                                         QStringLiteral("The dB range for the graphs")));
    // The closing stretch has to stay the last item of each row: AddLabelled appends, so it must
    // run before this, and SetTwoRows inserts in front of it.
    m_firstRow->addStretch(1);
    m_secondRow->addStretch(1);
    // As narrow as the two rows are: the bar never holds the window wider than that.
    int twoRowWidth = m_firstRow->sizeHint().width();
    // With row spacing 0 the holders' widths subtract exactly: a first row of 900 pixels with
    // holders of 120 and 130 leaves 650.
    for (const QWidget* choice : m_scaleChoices) {
        twoRowWidth -= choice->sizeHint().width();
    }
    // An explicit minimum takes the place of the layout's own, which would be about the full
    // one-row width and would keep the window from shrinking to where FitWidth switches.
    m_controls->setMinimumWidth(twoRowWidth);
    m_controls->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    addWidget(m_controls);

    // The state is set before the signal, because a directly connected receiver may call
    // SetLogging during the emit, and its result must be the last one written.
    connect(m_start, &QAbstractButton::clicked, this, [this] {
        m_start->SetState(CHoverToggleButton::kDown);  // stays down until the log state is told
        Q_EMIT StartRequested();
    });
    connect(m_stop, &QAbstractButton::clicked, this, [this] {
        m_stop->SetState(CHoverToggleButton::kDown);
        Q_EMIT StopRequested();
    });
    connect(m_reset, &QAbstractButton::clicked, this, &CMeterToolbar::ResetRequested);
    // QComboBox sends activated only for a choice the user makes, not for a selection set by code,
    // so showing a value cannot echo back as a request.
    connect(m_weighting, &QComboBox::activated, this,
            [this] { Q_EMIT WeightingChosen(m_weighting->currentData().toInt()); });
    connect(m_integration, &QComboBox::activated, this,
            [this] { Q_EMIT FastChosen(m_integration->currentData().toInt() == 1); });
    connect(m_scaleTop, &QComboBox::activated, this,
            [this] { Q_EMIT ScaleTopChosen(m_scaleTop->currentData().toInt()); });
    connect(m_scaleRange, &QComboBox::activated, this,
            [this] { Q_EMIT ScaleRangeChosen(m_scaleRange->currentData().toInt()); });
    // Starts idle, with the weighting list disabled until a later call allows it.
    SetLogging(false, false);
}

QWidget* CMeterToolbar::AddLabelled(const QString& label, QWidget* control, const QString& tip)
{
    // Label and control share one holder, so that SetTwoRows can move the pair as a unit.
    auto* holder = new QWidget;
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(3, 0, 3, 0);
    row->setSpacing(4);
    row->addWidget(new QLabel(label));
    row->addWidget(control);
    control->setToolTip(tip);
    holder->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    m_firstRow->addWidget(holder);
    return holder;
}

// Gives the same figure in either arrangement, so the row choice does not flip back and forth:
// with two rows the scale holders' widths are added back to the first row's, say 650 + 120 + 130 =
// 900.
int CMeterToolbar::OneRowWidth() const
{
    int width = m_firstRow->sizeHint().width();
    if (m_twoRows) {
        for (const QWidget* choice : m_scaleChoices) {
            width += choice->sizeHint().width();
        }
    }
    // The bar's handle and margins around its controls.
    return width + sizeHint().width() - m_controls->sizeHint().width();
}

void CMeterToolbar::FitWidth(int available)
{
    SetTwoRows(OneRowWidth() > available);
}

void CMeterToolbar::SetTwoRows(bool two)
{
    if (two == m_twoRows) {
        return;
    }
    m_twoRows = two;
    QHBoxLayout* from = two ? m_firstRow : m_secondRow;
    QHBoxLayout* to = two ? m_secondRow : m_firstRow;
    // Taking the holders in order and inserting each before the stretch keeps Scale Top left of
    // Scale Range in both directions.
    for (QWidget* choice : m_scaleChoices) {
        from->removeWidget(choice);
        to->insertWidget(to->count() - 1, choice);  // before the closing stretch
    }
}

QComboBox* CMeterToolbar::MakeScaleList(std::initializer_list<int> values)
{
    auto* list = new QComboBox;
    // Auto travels as -1 through ScaleTopChosen and ScaleRangeChosen, so receivers must expect it
    // beside the dB values.
    list->addItem(QStringLiteral(" Auto"), -1);
    for (int value : values) {
        list->addItem(QStringLiteral(" %1dB").arg(value), value);
    }
    return list;
}

void CMeterToolbar::SetLogging(bool logging, bool weightingAllowed)
{
    // The elapsed time stays readable after a stop and is cleared when the next log runs.
    if (logging) {
        m_elapsed->clear();
    }
    m_start->SetState(logging ? CHoverToggleButton::kDown : CHoverToggleButton::kUp);
    m_stop->SetState(logging ? CHoverToggleButton::kUp : CHoverToggleButton::kDown);
    // Ends any flashing: image and phase go back together, so the next FlashStart shows the other
    // image first.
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
