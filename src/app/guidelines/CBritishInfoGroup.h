#pragma once

#include <QGroupBox>

#include "settings/SettingsRecord.h"

class QLineEdit;

namespace quorvant {

// The read-only "Information" group both British settings dialogs show: the measurement
// uncertainty the guideline states for the meter's microphone, the level limits it sets and
// which microphone that is.
class CBritishInfoGroup : public QGroupBox {
    Q_OBJECT

public:
    explicit CBritishInfoGroup(const SettingsRecord& settings, QWidget* parent = nullptr);

    // The uncertainty shown, which OK stores.
    double MeasurementUncertainty() const { return m_uncertainty; }
    // What a field shows, by control id (1044 MU, 1180 LCpeak, 1101 LAeq, 1142 microphone,
    // 1141 class).
    QString FieldText(int controlId) const;

    // What OK of either dialog stores in the settings: the guideline's warning levels and the
    // uncertainty shown.
    void StoreLimits(SettingsRecord& settings) const;

private:
    QLineEdit* AddField(int controlId, const QString& label, const QString& text);

    double m_uncertainty;
    std::vector<std::pair<int, QLineEdit*>> m_fields;
};

}  // namespace quorvant
