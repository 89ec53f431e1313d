#pragma once

#include <QDialog>

#include <array>

#include "leq/LogInfoRecord.h"
#include "settings/SettingsRecord.h"

class QCheckBox;
class QComboBox;

namespace quorvant {

class CBritishInfoGroup;
class GIntSpinButton;

// "British Industrial Settings": the period and rolling lengths of a British Industrial log and
// the octave bands it records. Works on copies of the settings and the log information; the
// caller takes `Settings()` and `Info()` back after OK.
class CBritishIndustrial : public QDialog {
    Q_OBJECT

public:
    // Check boxes for the bands 31.5 Hz .. 16 kHz (band index 1..10); 16 Hz is never recorded.
    static constexpr int kFirstBand = 1;
    static constexpr int kBandBoxes = 10;

    CBritishIndustrial(const SettingsRecord& settings, const LogInfoRecord& info,
                       QWidget* parent = nullptr);

    void Store(SettingsRecord& settings, LogInfoRecord& info);

    // For tests.
    QComboBox* PeriodList() const { return m_period; }
    GIntSpinButton* RollingMinutes() const { return m_rollingMinutes; }
    // The check box of band index `band` (1..10).
    QCheckBox* BandBox(int band) const { return m_bands[band - kFirstBand]; }
    const CBritishInfoGroup& Information() const { return *m_information; }

private:
    QWidget* BuildBandGroup(const BritishIndustrialParams* stored);

    QComboBox* m_period;
    GIntSpinButton* m_rollingMinutes;
    std::array<QCheckBox*, kBandBoxes> m_bands{};
    CBritishInfoGroup* m_information;
};

}  // namespace quorvant
