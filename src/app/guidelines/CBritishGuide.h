#pragma once

#include <QDialog>

#include "leq/LogInfoRecord.h"
#include "settings/SettingsRecord.h"

namespace quorvant {

class CBritishInfoGroup;
class GIntSpinButton;

// "British Settings": the period and rolling LAeq lengths of a British log, with the
// uncertainty and limits the guideline sets. Reads the settings and the log information when it
// opens; after OK, `Store` writes what it sets into them and nothing else.
class CBritishGuide : public QDialog {
    Q_OBJECT

public:
    CBritishGuide(const SettingsRecord& settings, const LogInfoRecord& info,
                  QWidget* parent = nullptr);

    void Store(SettingsRecord& settings, LogInfoRecord& info);

    // For tests.
    GIntSpinButton* PeriodMinutes() const { return m_periodMinutes; }
    GIntSpinButton* RollingMinutes() const { return m_rollingMinutes; }
    const CBritishInfoGroup& Information() const { return *m_information; }

private:
    GIntSpinButton* m_periodMinutes;
    GIntSpinButton* m_rollingMinutes;
    CBritishInfoGroup* m_information;
};

}  // namespace quorvant
