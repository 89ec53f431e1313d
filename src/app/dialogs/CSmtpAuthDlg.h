#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;

namespace quorvant {

class IMessageSink;

// "SMTP Authentication": the user name and password of the SMTP server, and whether they may
// only travel over an encrypted connection. Texts are trimmed; both must be given.
class CSmtpAuthDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kLongestText = 127;

    CSmtpAuthDlg(const QString& user, const QString& password, bool requireTls,
                 IMessageSink& messages, QWidget* parent = nullptr);

    QString User() const { return m_userText; }
    QString Password() const { return m_passwordText; }
    bool RequireTls() const;

    QLineEdit* UserField() const { return m_user; }
    QLineEdit* PasswordField() const { return m_password; }
    QCheckBox* RequireTlsBox() const { return m_requireTls; }

    void accept() override;

private:
    IMessageSink& m_messages;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QCheckBox* m_requireTls;
    QString m_userText;
    QString m_passwordText;
};

// Cuts leading and trailing characters with codes up to 32, as every text of the e-mail
// settings is cut.
QString TrimmedSetting(const QString& text);

}  // namespace quorvant
