#pragma once

#include <QDialog>
#include <QStringList>

#include "settings/AlarmSettings.h"

class QComboBox;
class QGridLayout;
class QLineEdit;
class QSpinBox;

namespace quorvant {

// "Limits && Alarms…": the limit profile watched over the live log and the one an opened log is
// judged against (each "None" or a profile by name or file), the reminder while an alarm stays
// open, and the webhook alarms are posted to: its address, a CA file for a receiver with its own
// certificate and the secret that signs each alert (kept in the keyring by the caller).
class CAlarmSettingsDlg : public QDialog {
    Q_OBJECT

public:
    static inline const QString kNone = QStringLiteral("None");

    CAlarmSettingsDlg(const AlarmSettings& settings, const QString& secret,
                      const QStringList& profiles, QWidget* parent = nullptr);

    AlarmSettings Settings() const;
    QString Secret() const;

    QComboBox* LiveProfileList() const { return m_liveProfile; }
    QComboBox* ViewedProfileList() const { return m_viewedProfile; }
    QLineEdit* WebhookField() const { return m_webhook; }
    QLineEdit* SecretField() const { return m_secret; }

    void accept() override;

private:
    QComboBox* AddProfileList(QGridLayout* grid, int row, const QString& label,
                              const QStringList& profiles, const QString& chosen);
    QString Problem() const;

    QComboBox* m_liveProfile = nullptr;
    QComboBox* m_viewedProfile = nullptr;
    QSpinBox* m_reminder = nullptr;
    QLineEdit* m_webhook = nullptr;
    QLineEdit* m_caFile = nullptr;
    QLineEdit* m_secret = nullptr;
};

}  // namespace quorvant
