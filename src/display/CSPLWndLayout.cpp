/*
 * Lets the user assign items to the places of the SPL window, choose the ruler and switch three
 * display flags. The dialog works on its own copy of the layout, and each control writes its
 * change into that copy at once. The caller reads the copy through Layout() after an OK, while
 * Apply pushes it to the window with the dialog still open. Cancel discards the copy but does not
 * take back what was already applied.
 */
#include "display/CSPLWndLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "display/CZoomedWindow.h"
#include "display/SplListFields.h"

namespace quorvant {
namespace {

QString PlaceName(int place)
{
    if (place == 0) {
        return QStringLiteral("Upper Left");
    }
    if (place == 1) {
        return QStringLiteral("Upper Right");
    }
    return QStringLiteral("Line %1").arg(place - 1);
}

}  // namespace

CSPLWndLayout::CSPLWndLayout(const SplWindowLayout& layout, CZoomedWindow* window, QWidget* parent)
    : QDialog(parent), m_layout(layout), m_window(window)
{
    setWindowTitle(QStringLiteral("SPL Window Layout"));
    BuildLayout();
    LoadFields();
}

void CSPLWndLayout::BuildLayout()
{
    auto* placesBox = new QGroupBox(QStringLiteral("Items"));
    auto* grid = new QGridLayout(placesBox);
    for (int place = 0; place < SplWindowLayout::kPlaceCount; ++place) {
        m_places[place] = new QComboBox;
        FillItemList(m_places[place], SplPlaceItems());
        grid->addWidget(new QLabel(PlaceName(place)), place, 0);
        grid->addWidget(m_places[place], place, 1);
        // activated is emitted for a user's choice and not for a change made by code, so filling
        // the lists or emptying another place does not run PlaceChosen again. The place is
        // captured by value because the loop variable is gone by then.
        connect(m_places[place], &QComboBox::activated, this,
                [this, place] { PlaceChosen(place); });
    }
    m_ruler = new QComboBox;
    FillItemList(m_ruler, SplRulerItems());
    // The places fill rows 0 to kPlaceCount - 1, which makes kPlaceCount the next free row.
    grid->addWidget(new QLabel(QStringLiteral("Ruler meter")), SplWindowLayout::kPlaceCount, 0);
    grid->addWidget(m_ruler, SplWindowLayout::kPlaceCount, 1);
    connect(m_ruler, &QComboBox::activated, this,
            [this] { m_layout.rulerItem = m_ruler->currentData().toInt(); });

    m_integration = new QCheckBox(QStringLiteral("Show Leq Integration time"));
    m_elapsed = new QCheckBox(QStringLiteral("Show elapsed time"));
    m_remainingRuler =
        new QCheckBox(QStringLiteral("Show Remaining Leq ruler instead when it is visible"));
    // Unlike activated, toggled also fires when LoadFields sets a box; it then writes back the
    // state just read from the layout.
    connect(m_integration, &QCheckBox::toggled, this,
            [this](bool on) { m_layout.showIntegrationTime = on ? 1 : 0; });
    connect(m_elapsed, &QCheckBox::toggled, this,
            [this](bool on) { m_layout.showElapsedTime = on ? 1 : 0; });
    connect(m_remainingRuler, &QCheckBox::toggled, this,
            [this](bool on) { m_layout.remainingRulerInstead = on ? 1 : 0; });

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal);
    m_apply = buttons->addButton(QStringLiteral("&Apply"), QDialogButtonBox::ApplyRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, &CSPLWndLayout::Apply);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(placesBox);
    layout->addWidget(m_integration);
    layout->addWidget(m_elapsed);
    layout->addWidget(m_remainingRuler);
    layout->addWidget(buttons);
}

void CSPLWndLayout::LoadFields()
{
    for (int place = 0; place < SplWindowLayout::kPlaceCount; ++place) {
        SelectItem(m_places[place], m_layout.Place(place));
    }
    SelectItem(m_ruler, m_layout.rulerItem);
    m_integration->setChecked(m_layout.showIntegrationTime != 0);
    m_elapsed->setChecked(m_layout.showElapsedTime != 0);
    m_remainingRuler->setChecked(m_layout.remainingRulerInstead != 0);
    // Without a window there is nothing to apply to, so the button is greyed out.
    m_apply->setEnabled(m_window != nullptr);
}

void CSPLWndLayout::PlaceChosen(int place)
{
    const std::int32_t item = m_places[place]->currentData().toInt();
    m_layout.Place(place) = item;
    // Empty is the one choice that several places may share, so it takes nothing away from the
    // others.
    if (item == kSplNone) {
        return;
    }
    // Both the copy and the visible list of the former holder are emptied, so they stay in step.
    // If place 0 holds an item and it is chosen for place 3, place 0 becomes kSplNone.
    for (int other = 0; other < SplWindowLayout::kPlaceCount; ++other) {
        if (other != place && m_layout.Place(other) == item) {
            m_layout.Place(other) = kSplNone;
            SelectItem(m_places[other], kSplNone);
        }
    }
}

void CSPLWndLayout::Apply()
{
    if (m_window != nullptr) {
        m_window->SetLayout(m_layout);
    }
}

}  // namespace quorvant
