#pragma once

#include <QDialog>

#include <vector>

#include "leq/LogInfoRecord.h"
#include "settings/SettingsRecord.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace quorvant {

class GFloatSpinButton;

// The Swedish public-event guideline's settings: the event and the measurement set-up turned into
// corrections, a measurement uncertainty (MO) and level limits. The rules themselves live with
// the guideline's report; this dialog gathers the description and shows their results. Reads the
// settings and the log information when it opens; after OK, `Store` writes what it sets into
// them and nothing else.
class CSPINFO2007Dlg : public QDialog {
    Q_OBJECT

public:
    CSPINFO2007Dlg(const SettingsRecord& settings, const LogInfoRecord& info,
                   QWidget* parent = nullptr);

    void Store(SettingsRecord& settings, LogInfoRecord& info);

    // For tests, by control id: lists 1105 arrangement, 1103 K1, 1108 Sigma 1, 1115 age; number
    // fields 1104/1110 K3 levels, 1106/1107 reference and measured level, 1111 Sigma 2.
    QComboBox* List(int controlId) const;
    GFloatSpinButton* Field(int controlId) const;
    // The text of a read-only result (1109, 1040, 1113, 1044, 1102, 1101, 1142, 1141) or of a
    // label (1121, 1122).
    QString Text(int controlId) const;
    bool K3RowsShown() const;
    bool WarningShown() const;

private:
    struct Results;

    void BuildLayout();
    QWidget* BuildCorrectionGroup();
    QWidget* BuildUncertaintyGroup();
    void LoadFields(const SettingsRecord& settings, const LogInfoRecord& info);
    void ConnectChanges();
    void CoupleK1ToSigma1();
    void CoupleSigma1ToK1();
    Results Compute();
    void Recompute();
    QLineEdit* AddResult(int controlId);

    bool m_class1Microphone;
    QComboBox* m_arrangement;
    QComboBox* m_k1;
    QComboBox* m_sigma1;
    QComboBox* m_age;
    GFloatSpinButton* m_k3Position1;
    GFloatSpinButton* m_k3Position2;
    GFloatSpinButton* m_reference;
    GFloatSpinButton* m_measured;
    GFloatSpinButton* m_sigma2;
    QLabel* m_referenceLabel;
    QLabel* m_measuredLabel;
    std::vector<QWidget*> m_k3Row;
    QGroupBox* m_warning;
    std::vector<std::pair<int, QLineEdit*>> m_results;
};

}  // namespace quorvant
