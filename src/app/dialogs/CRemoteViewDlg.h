#pragma once

#include <QDialog>

#include "settings/RemoteViewSettings.h"

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace quorvant {

// "Remote View…": whether and where the program serves its live page, the access token (with a
// button for a new one) and the page's full address as text and as a QR code a phone can scan,
// and the optional TLS certificate and key files.
class CRemoteViewDlg : public QDialog {
public:
    CRemoteViewDlg(const RemoteViewSettings& settings, const QString& token,
                   QWidget* parent = nullptr);

    RemoteViewSettings Settings() const;
    const QString& Token() const { return m_token; }
    // The address the page is opened at, as shown and encoded in the QR code.
    QString PageUrl() const;

    void accept() override;

private:
    QLineEdit* AddFileField(QGridLayout* grid, int row, const QString& label, const QString& value);
    void NewToken();
    void UpdateAddress();

    QString m_token;
    QCheckBox* m_enabled = nullptr;
    QLineEdit* m_address = nullptr;
    QSpinBox* m_port = nullptr;
    QLineEdit* m_tokenField = nullptr;
    QLineEdit* m_certificate = nullptr;
    QLineEdit* m_key = nullptr;
    QLabel* m_url = nullptr;
    QLabel* m_qrCode = nullptr;
};

}  // namespace quorvant
