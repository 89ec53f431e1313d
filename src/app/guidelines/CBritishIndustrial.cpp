/*
 * Edits the period, the rolling length and the recorded octave bands of a British Industrial log.
 * A marker that Store sets tells whether the log information already holds industrial values: with
 * it the rolling length and the bands are restored, without it defaults are shown. The period
 * comes from the settings either way. Check box positions and band indices differ by kFirstBand,
 * and both loading and storing apply that shift.
 */
#include "app/guidelines/CBritishIndustrial.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "app/dialogs/DialogLayout.h"
#include "app/guidelines/CBritishInfoGroup.h"
#include "app/guidelines/GuidelineMinutes.h"
#include "display/GIntSpinButton.h"
#include "report/BritishGuideline.h"

namespace quorvant {

namespace {

// In seconds, like the list's entry data: 15 minutes.
constexpr int kDefaultPeriod = 900;
// Without stored settings a log records the two bands where machinery noise mostly lies.
constexpr int kDefaultBands[] = {2, 3};  // 63 Hz, 125 Hz

}  // namespace

CBritishIndustrial::CBritishIndustrial(const SettingsRecord& settings, const LogInfoRecord& info,
                                       QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("British Industrial Settings"));
    const BritishIndustrialParams& stored = info.guidelineParams.britishIndustrial;
    const bool confirmedBefore = stored.britishPeriodMarker == kIndustrialMarker;

    m_period = new QComboBox;
    AddTimeSpanEntries(m_period);
    // The size is tested before the cast, so a huge unsigned value can't turn into a negative int.
    // A length the list doesn't offer falls back to 900 s.
    if (settings.guidelinePeriodLength > 86400u ||
        !SelectByData(m_period, static_cast<int>(settings.guidelinePeriodLength))) {
        SelectByData(m_period, kDefaultPeriod);
    }
    // Without the marker the stored rolling length is ignored and the field starts from 60
    // seconds, which is one minute.
    m_rollingMinutes = MakeMinutesField(confirmedBefore ? stored.rollingLength : 60);
    auto* periods = new QGroupBox(QStringLiteral("Periodic Leq"));
    auto* form = new QFormLayout(periods);
    form->addRow(QStringLiteral("Period Leq/LN"), m_period);
    form->addRow(QStringLiteral("Rolling LAeq (min)"), m_rollingMinutes);
    m_information = new CBritishInfoGroup(settings);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* columns = new QGridLayout;
    columns->addWidget(periods, 0, 0);
    // The bands fill the right column across both rows, beside the periods and the information.
    columns->addWidget(BuildBandGroup(confirmedBefore ? &stored : nullptr), 0, 1, 2, 1);
    columns->addWidget(m_information, 1, 0);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(buttons);
    // A settings form, not a document: it keeps the size its fields need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

// A null `stored` asks for the default bands; otherwise a nonzero flag ticks its box.
QWidget* CBritishIndustrial::BuildBandGroup(const BritishIndustrialParams* stored)
{
    auto* group = new QGroupBox(QStringLiteral("Octave Data"));
    auto* column = new QVBoxLayout(group);
    for (int box = 0; box < kBandBoxes; ++box) {
        const int band = kFirstBand + box;
        auto* check = new QCheckBox(QString::fromStdString(OctaveBandLabel(band)));
        if (stored != nullptr) {
            check->setChecked(stored->bandFlags[band] != 0);
        } else {
            check->setChecked(std::find(std::begin(kDefaultBands), std::end(kDefaultBands), band) !=
                              std::end(kDefaultBands));
        }
        column->addWidget(check);
        m_bands[box] = check;
    }
    column->addStretch();
    return group;
}

void CBritishIndustrial::Store(SettingsRecord& settings, LogInfoRecord& info)
{
    BritishIndustrialParams& params = info.guidelineParams.britishIndustrial;
    params.britishPeriodMarker = kIndustrialMarker;
    params.periodLength = m_period->currentData().toInt();
    settings.guidelinePeriodLength = static_cast<std::uint32_t>(params.periodLength);
    params.rollingLength = m_rollingMinutes->GetValue() * 60;
    // Band 0 has no check box, so its flag is cleared here; otherwise an old value would remain.
    params.bandFlags[0] = 0;
    bool anyBand = false;
    for (int box = 0; box < kBandBoxes; ++box) {
        const bool chosen = m_bands[box]->isChecked();
        params.bandFlags[kFirstBand + box] = chosen ? 1 : 0;
        anyBand = anyBand || chosen;
    }
    // Octave logging follows the boxes: ticking just 125 Hz sets bandFlags[3] and this to 1,
    // ticking none clears the flags and this.
    params.octaveLogging = anyBand ? 1 : 0;
    m_information->StoreLimits(settings);
}

}  // namespace quorvant
