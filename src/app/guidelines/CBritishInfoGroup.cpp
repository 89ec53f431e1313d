/*
 * Shows the guideline's limits and the microphone data in read-only fields and later writes the
 * limits to the settings. The uncertainty is worked out once, from the microphone class at
 * construction, and the same member feeds both the field and StoreLimits. Each field is kept with
 * its control id so that FieldText can find it.
 */
#include "app/guidelines/CBritishInfoGroup.h"

#include <QFormLayout>
#include <QLineEdit>

#include <algorithm>

#include "app/guidelines/MeterMicrophone.h"
#include "report/BritishGuideline.h"

namespace quorvant {

CBritishInfoGroup::CBritishInfoGroup(const SettingsRecord& settings, QWidget* parent)
    : QGroupBox(QStringLiteral("Information"), parent),
      m_uncertainty(BritishMeasurementUncertainty(MeterMicrophoneClass(settings)))
{
    // AddField casts layout() to a form layout, so this has to come first.
    setLayout(new QFormLayout);
    // The text has one decimal; StoreLimits writes the unrounded member.
    AddField(1044, QStringLiteral("MU (\u00b1dB)"), QString::asprintf("%.1f", m_uncertainty));
    AddField(1180, QStringLiteral("Max LCpeak (dBC)"),
             QString::asprintf("%.0f", kBritishMaxLCpeak));
    AddField(1101, QStringLiteral("Max LAeq (dBA)"), QString::asprintf("%.0f", kBritishMaxLAeq));
    AddField(1142, QStringLiteral("Microphone"), MeterMicrophoneText(settings, "<None selected>"));
    AddField(1141, QStringLiteral("class"), MeterMicrophoneClassText(settings, "<Unknown>"));
}

QLineEdit* CBritishInfoGroup::AddField(int controlId, const QString& label, const QString& text)
{
    auto* field = new QLineEdit(text);
    field->setReadOnly(true);
    // Wide enough for the whole text: a microphone name cut short would be no information.
    const int margins = 16;
    // A text 200 pixels wide gives 216, a short one stays at 120.
    field->setMinimumWidth(std::max(120, field->fontMetrics().horizontalAdvance(text) + margins));
    static_cast<QFormLayout*>(layout())->addRow(label, field);
    m_fields.emplace_back(controlId, field);
    return field;
}

QString CBritishInfoGroup::FieldText(int controlId) const
{
    for (const auto& [id, field] : m_fields) {
        if (id == controlId) {
            return field->text();
        }
    }
    // An unknown id gives a null string.
    return QString();
}

void CBritishInfoGroup::StoreLimits(SettingsRecord& settings) const
{
    settings.lcPeakWarningLevel = kBritishMaxLCpeak;
    settings.leqWarningLevel = kBritishMaxLAeq;
    settings.measurementUncertainty = m_uncertainty;
}

}  // namespace quorvant
