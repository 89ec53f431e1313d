/*
 * Edits the two averaging lengths of a British log in minutes and writes them back in seconds. The
 * constructor fills the fields from the two records. OK merely accepts the dialog; the records
 * change when the caller then calls Store, which also has the information group write its limits.
 */
#include "app/guidelines/CBritishGuide.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "app/guidelines/CBritishInfoGroup.h"
#include "app/guidelines/GuidelineMinutes.h"
#include "display/GIntSpinButton.h"

namespace quorvant {

CBritishGuide::CBritishGuide(const SettingsRecord& settings, const LogInfoRecord& info,
                             QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("British Settings"));
    auto* periodic = new QGroupBox(QStringLiteral("Periodic LAeq"));
    auto* form = new QFormLayout(periodic);
    // The period comes from the settings and the rolling length from the log information, though
    // Store writes the period to both.
    m_periodMinutes = MakeMinutesField(static_cast<std::int64_t>(settings.guidelinePeriodLength));
    m_rollingMinutes = MakeMinutesField(info.guidelineParams.british.rollingLength);
    form->addRow(QStringLiteral("Period LAeq (min)"), m_periodMinutes);
    form->addRow(QStringLiteral("Rolling LAeq (min)"), m_rollingMinutes);
    m_information = new CBritishInfoGroup(settings);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(periodic);
    layout->addWidget(m_information);
    layout->addWidget(buttons);
    // A settings form, not a document: it keeps the size its fields need.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void CBritishGuide::Store(SettingsRecord& settings, LogInfoRecord& info)
{
    BritishParams& british = info.guidelineParams.british;
    // Minutes become seconds here: 15 is stored as 900. The settings get the same number because
    // the constructor reads the period from there.
    british.periodLength = m_periodMinutes->GetValue() * 60;
    settings.guidelinePeriodLength = static_cast<std::uint32_t>(british.periodLength);
    british.rollingLength = m_rollingMinutes->GetValue() * 60;
    m_information->StoreLimits(settings);
}

}  // namespace quorvant
