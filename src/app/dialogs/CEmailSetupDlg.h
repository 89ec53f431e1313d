#pragma once

#include <QDialog>

#include <functional>
#include <map>
#include <string>

#include "mail/SmtpServerTest.h"
#include "settings/EmailRecord.h"
#include "settings/MailTransportSettings.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quorvant {

class GIntSpinButton;
class IAppMessageSink;

// "Email Notification": when mails are sent, through which SMTP server, to whom and with what
// text. Works on a copy of the e-mail record and the transport settings; the caller takes
// `Record()` and `Transport()` after OK. OK checks the settings and, when notifications are on,
// tests the server (on a worker thread, so the main window keeps measuring and drawing).
class CEmailSetupDlg : public QDialog {
    Q_OBJECT

public:
    // Control numbers of the dialog's fields.
    enum Control : int {
        kEnable = 1191,
        kOnlyWhenFinished = 1199,
        kHours = 1192,
        kMinutes = 1045,
        kServer = 1182,
        kPort = 1194,
        kAuthentication = 1196,
        kSettings = 1004,
        kTo = 1183,
        kFrom = 1184,
        kReplyTo = 1185,
        kSubject = 1186,
        kMessage = 1187,
        kAttach = 1190,
        kEncryption = 2001,
        kCaFile = 2002,
        kCaBrowse = 2003,
    };
    using ServerTester = std::function<ServerTestResult(const SmtpServer&, std::string& reason)>;
    // Runs the authentication dialog on the working copy; tests replace it.
    using AuthenticationRunner = std::function<void()>;

    CEmailSetupDlg(const EmailRecord& record, const MailTransportSettings& transport,
                   IAppMessageSink& messages, QWidget* parent = nullptr);

    const EmailRecord& Record() const { return m_record; }
    const MailTransportSettings& Transport() const { return m_transport; }

    QWidget* Field(int control) const;
    // The server test used by OK; the default runs TestSmtpServer off the user-interface thread.
    void SetServerTester(ServerTester tester) { m_tester = std::move(tester); }
    void SetAuthenticationRunner(AuthenticationRunner runner)
    {
        m_authentication = std::move(runner);
    }
    // What "&Settings" does: the SMTP Authentication dialog on the working copy.
    void OpenAuthentication();

    void accept() override;

private:
    void BuildLayout();
    QWidget* BuildScheduleRows();
    QWidget* BuildServerBox();
    QWidget* BuildMessageBox();
    void LoadFields();
    void ConnectRules();
    void UpdateEnabling();
    void KeepIntervalAboveZero(bool hoursEdited);
    void BrowseCaFile();
    // Steps of OK; each false shows its message and puts the focus on the field in error.
    bool TakeServer();
    bool CheckCredentials();
    bool TakeAddresses();
    bool TakeMessage();
    bool ServerAnswers();
    bool Refuse(const char* message, int control);

    EmailRecord m_record;
    MailTransportSettings m_transport;
    IAppMessageSink& m_messages;
    ServerTester m_tester;
    AuthenticationRunner m_authentication;
    std::map<int, QWidget*> m_fields;
    QLabel* m_intervalLabel = nullptr;
};

}  // namespace quorvant
