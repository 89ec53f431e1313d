#pragma once

#include <QDialog>
#include <QHostAddress>
#include <QList>

#include "settings/RemoteViewSettings.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace quorvant {

// "Remote View…": whether and where the program serves its live page, the access token (with a
// button for a new one) and the page's full address as text and as a QR code a phone can scan,
// and the optional TLS certificate and key files. The address list offers this computer's
// network addresses (`lanAddresses`), every address and this computer only; a phone is offered
// only addresses it can reach.
class CRemoteViewDlg : public QDialog {
public:
    CRemoteViewDlg(const RemoteViewSettings& settings, const QString& token,
                   QWidget* parent = nullptr);
    CRemoteViewDlg(const RemoteViewSettings& settings, const QString& token,
                   QList<QHostAddress> lanAddresses, QWidget* parent = nullptr);

    RemoteViewSettings Settings() const;
    const QString& Token() const { return m_token; }
    // The address the page is opened at, as shown first and encoded in the QR code.
    QString PageUrl() const;
    // The page's addresses a phone or another computer can open: none while the server listens
    // on this computer only and it has a network address to listen on instead.
    QStringList NetworkUrls() const;
    QString AddressText() const;

    void accept() override;

private:
    QLineEdit* AddFileField(QGridLayout* grid, int row, const QString& label, const QString& value);
    void NewToken();
    void UpdateAddress();

    QString UrlFor(const QString& host) const;

    QString m_token;
    QList<QHostAddress> m_lanAddresses;
    QCheckBox* m_enabled = nullptr;
    QComboBox* m_address = nullptr;
    QSpinBox* m_port = nullptr;
    QLineEdit* m_tokenField = nullptr;
    QLineEdit* m_certificate = nullptr;
    QLineEdit* m_key = nullptr;
    QLabel* m_url = nullptr;
    QLabel* m_qrCode = nullptr;
};

}  // namespace quorvant
