#pragma once

#include <QDialog>

#include "settings/SettingsRecord.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace quorvant {

class GFloatSpinButton;
class IMessageSink;

// "Level Meter & Log": the reading, warning, correction and stop-password settings. Works on a
// copy of the settings record; after OK the caller takes the dialog's fields with `Store`.
class CSPLLog : public QDialog {
    Q_OBJECT

public:
    CSPLLog(const SettingsRecord& record, IMessageSink& messages, QWidget* parent = nullptr);

    const SettingsRecord& Record() const { return m_record; }
    // Writes the fields this dialog edits, and no other, into `settings`: reading goes on while
    // the dialog is open and may change other fields meanwhile (a log that starts names its file).
    void Store(SettingsRecord& settings) const;

    // The error text for a pair of typed passwords, empty when they may be stored.
    static QString PasswordProblem(const QString& first, const QString& second);

    // For tests and the dialog's own buttons.
    GFloatSpinButton* Field(int controlId) const;
    QLineEdit* PasswordField(int index) const { return index == 0 ? m_password1 : m_password2; }
    QCheckBox* PasswordRequired() const { return m_passwordRequired; }
    void SubtractUncertainty();

    void accept() override;

private:
    void BuildLayout();
    void LoadFields();
    void StoreFields(SettingsRecord& record) const;
    void ConnectCouplings();
    void UpdatePasswordFields();

    SettingsRecord m_record;
    IMessageSink& m_messages;
    QComboBox* m_logInterval;
    QComboBox* m_reportInterval;
    GFloatSpinButton* m_lmaxReadingTime;
    GFloatSpinButton* m_leqWarning;
    GFloatSpinButton* m_lmaxWarning;
    GFloatSpinButton* m_peakWarning;
    GFloatSpinButton* m_leqCorrection;
    GFloatSpinButton* m_levelCorrection;
    GFloatSpinButton* m_uncertainty;
    QLineEdit* m_password1;
    QLineEdit* m_password2;
    QCheckBox* m_passwordRequired;
    QCheckBox* m_calibrationRequired;
    QCheckBox* m_showCorrected;
};

}  // namespace quorvant
