/*
 * Lets the user edit a working copy of the e-mail settings and gives it up only after checks. The
 * constructor builds the widgets, fills them from the copy, connects the rules between them and
 * then applies the enabling rule once. The widgets live in m_fields under their control numbers,
 * and the other methods fetch them through Field and cast them to the concrete class. OK runs
 * accept, which writes the fields back into m_record and m_transport step by step, stops at the
 * first step that refuses, and closes the dialog after a server test or, with notifications off,
 * without one.
 */
#include "app/dialogs/CEmailSetupDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialogs/CSmtpAuthDlg.h"
#include "app/dialogs/DialogLayout.h"
#include "app/services/RunOffThread.h"
#include "app/shell/IAppMessageSink.h"
#include "core/FixedText.h"
#include "core/TextCodec.h"
#include "display/GIntSpinButton.h"
#include "mail/MailAddressRules.h"

namespace quorvant {

namespace {

constexpr int kLongestText = 127;
constexpr int kLongestMessage = 1023;
constexpr int kMostHours = 48;
constexpr int kMostMinutes = 59;

const char* const kInvalidServer = "You must enter a valid SMTP server!";
const char* const kNoCredentials = "You must enter user authentication settings!";
const char* const kInvalidTo = "The \"To\" address is invalid!";
const char* const kInvalidFrom = "The \"From\" address is invalid!";
const char* const kInvalidReplyTo = "The \"Reply To\" address is invalid!";
const char* const kSubjectLineBreak = "The \"Subject\" must be one line!";
const char* const kPasswordInClear =
    "The password may only be sent over an encrypted connection!\n\nChoose an encryption, or "
    "allow unencrypted connections in the authentication settings.";
const char* const kNoConnection =
    "Failed to connect to the SMTP server!\n\nAre you sure that the SMTP server and port no is "
    "correct ?";
const char* const kAuthenticationFailed =
    "Authentication failed when connecting to the SMTP server!\n\nAre you sure that the username "
    "and password is correct ?";
const char* const kServerAnswered = "The SMTP server answered: the settings work.";
const char* const kServerAcceptedLogin =
    "The SMTP server answered and accepted the user name and password: the settings work.";

// A question about a failed server test, with what went wrong when it is known.
std::string WithReason(const char* question, const std::string& reason)
{
    return reason.empty() ? std::string(question) : question + ("\n\nReason: " + reason);
}

const char* const kNoStartTls =
    "The server does not offer STARTTLS; the password is not sent without encryption.\n\nDo you "
    "want to keep these settings?";

template <std::size_t N>
QString TextOf(const char (&field)[N])
{
    return QString::fromStdString(Cp1252ToUtf8(GetFixedText(field)));
}

// The field's text as the record keeps it: Windows-1252, trimmed.
std::string RecordText(const QString& text)
{
    return TrimControlAndBlank(Utf8ToCp1252(text.toStdString()));
}

QLineEdit* MakeTextField()
{
    auto* field = new QLineEdit;
    field->setMaxLength(kLongestText);
    return field;
}

GIntSpinButton* MakeNumberField(int minimum, int maximum)
{
    auto* field = new GIntSpinButton;
    field->SetRange(minimum, maximum);
    return field;
}

// The message with Windows line ends, as the record has always kept it.
std::string MessageText(const QString& text)
{
    // Bringing both kinds of line end to \n first keeps an existing \r\n from becoming \r\r\n in
    // the second replacement: "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
    QString windows = text;
    windows.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    windows.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    std::string bytes = Utf8ToCp1252(windows.toStdString());
    // The cut comes last because the line ends make the text longer: 1023 characters with 10 line
    // breaks come to 1033 bytes, of which the last 10 are dropped.
    bytes.resize(std::min<std::size_t>(bytes.size(), kLongestMessage));
    return bytes;
}

// The result and the reason are filled in through references on the other thread and read as soon
// as RunOffThread comes back, so that call must not return before the work is done.
ServerTestResult TestOffThread(const SmtpServer& server, std::string& reason)
{
    ServerTestResult result = ServerTestResult::NoConnection;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    RunOffThread([&] { result = TestSmtpServer(server, reason); });
    QGuiApplication::restoreOverrideCursor();
    return result;
}

}  // namespace

// The order of the calls matters. LoadFields needs the widgets from BuildLayout, and it runs
// before ConnectRules so that filling the fields does not set off the handlers. No toggle has
// reached UpdateEnabling by then, so it is called once by hand. The tester and the authentication
// runner get defaults here that the setters can replace.
CEmailSetupDlg::CEmailSetupDlg(const EmailRecord& record, const MailTransportSettings& transport,
                               IAppMessageSink& messages, QWidget* parent)
    : QDialog(parent),
      m_record(record),
      m_transport(transport),
      m_messages(messages),
      m_tester(TestOffThread)
{
    setWindowTitle(QStringLiteral("Email Notification"));
    m_authentication = [this] { OpenAuthentication(); };
    BuildLayout();
    LoadFields();
    ConnectRules();
    UpdateEnabling();
}

// Gives null for a number that was never registered. The methods here use the result without a
// test, so a control they ask for has to be put into m_fields by BuildLayout or its helpers, with
// the widget class that the qobject_cast at the place of use names; another class would make the
// cast null.
QWidget* CEmailSetupDlg::Field(int control) const
{
    const auto found = m_fields.find(control);
    return found != m_fields.end() ? found->second : nullptr;
}

void CEmailSetupDlg::BuildLayout()
{
    auto* layout = new QVBoxLayout(this);
    m_fields[kEnable] = new QCheckBox(QStringLiteral("&Enable Email notifications while logging."));
    layout->addWidget(m_fields[kEnable]);
    layout->addWidget(BuildScheduleRows());
    layout->addWidget(BuildServerBox());
    layout->addWidget(BuildMessageBox(), 1);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CEmailSetupDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CEmailSetupDlg::reject);
    layout->addWidget(buttons);
    setMinimumWidth(520);
}

QWidget* CEmailSetupDlg::BuildScheduleRows()
{
    auto* rows = new QWidget;
    auto* grid = new QGridLayout(rows);
    grid->setContentsMargins(0, 0, 0, 0);
    m_fields[kOnlyWhenFinished] =
        new QCheckBox(QStringLiteral("Only send when logfile is finished."));
    m_fields[kHours] = MakeNumberField(0, kMostHours);
    m_fields[kMinutes] = MakeNumberField(0, kMostMinutes);
    m_intervalLabel = new QLabel(QStringLiteral("Send mail every (hh:mm)"));
    grid->addWidget(m_fields[kOnlyWhenFinished], 0, 0, 1, 4);
    grid->addWidget(m_intervalLabel, 1, 0);
    grid->addWidget(m_fields[kHours], 1, 1);
    grid->addWidget(new QLabel(QStringLiteral(":")), 1, 2);
    grid->addWidget(m_fields[kMinutes], 1, 3);
    // The empty fifth column takes the spare width, so the hours, the colon and the minutes stay
    // side by side.
    grid->setColumnStretch(4, 1);
    return rows;
}

QWidget* CEmailSetupDlg::BuildServerBox()
{
    auto* box = new QGroupBox(QStringLiteral("SMTP Server"));
    auto* form = new QFormLayout(box);
    m_fields[kServer] = MakeTextField();
    m_fields[kPort] = MakeNumberField(1, 65535);
    auto* encryption = new QComboBox;
    // Each entry carries its SmtpTlsMode as item data. LoadFields selects by that data and
    // TakeServer casts it back, so entries can be reordered or reworded without changing what is
    // stored.
    FillList(encryption, {{"Automatic (STARTTLS when offered, TLS on port 465)",
                           static_cast<int>(SmtpTlsMode::Auto)},
                          {"STARTTLS required", static_cast<int>(SmtpTlsMode::StartTls)},
                          {"TLS from the start (SMTPS)", static_cast<int>(SmtpTlsMode::Implicit)},
                          {"None", static_cast<int>(SmtpTlsMode::None)}});
    m_fields[kEncryption] = encryption;
    auto* caFile = MakeTextField();
    // Replaces the limit of 127 from MakeTextField: the path goes into m_transport and not into a
    // fixed text field of the record.
    caFile->setMaxLength(4095);
    caFile->setPlaceholderText(QStringLiteral("System certificates only"));
    m_fields[kCaFile] = caFile;
    auto* browse = new QPushButton(QStringLiteral("..."));
    m_fields[kCaBrowse] = browse;
    connect(browse, &QPushButton::clicked, this, &CEmailSetupDlg::BrowseCaFile);
    auto* caRow = new QHBoxLayout;
    caRow->addWidget(caFile, 1);
    caRow->addWidget(browse);
    m_fields[kAuthentication] =
        new QCheckBox(QStringLiteral("SMTP server requires authentication."));
    m_fields[kSettings] = new QPushButton(QStringLiteral("&Settings"));
    auto* authRow = new QHBoxLayout;
    authRow->addWidget(m_fields[kAuthentication], 1);
    authRow->addWidget(m_fields[kSettings]);
    form->addRow(QStringLiteral("SMTP Server"), m_fields[kServer]);
    form->addRow(QStringLiteral("SMTP Port No"), m_fields[kPort]);
    form->addRow(QStringLiteral("Encryption"), encryption);
    form->addRow(QStringLiteral("CA certificate file"), caRow);
    form->addRow(authRow);
    return box;
}

QWidget* CEmailSetupDlg::BuildMessageBox()
{
    auto* box = new QGroupBox(QStringLiteral("Message"));
    auto* form = new QFormLayout(box);
    for (const auto& [control, label] :
         {std::pair{kTo, "To"}, std::pair{kFrom, "From"}, std::pair{kReplyTo, "Reply To"},
          std::pair{kSubject, "Subject"}}) {
        m_fields[control] = MakeTextField();
        form->addRow(QString::fromLatin1(label), m_fields[control]);
    }
    auto* message = new QPlainTextEdit;
    message->setMinimumHeight(90);
    m_fields[kMessage] = message;
    form->addRow(QStringLiteral("Message"), message);
    m_fields[kAttach] = new QCheckBox(QStringLiteral("&Attach current logfile."));
    form->addRow(m_fields[kAttach]);
    return box;
}

void CEmailSetupDlg::LoadFields()
{
    qobject_cast<QCheckBox*>(Field(kEnable))->setChecked(m_record.notificationsEnabled != 0);
    qobject_cast<QCheckBox*>(Field(kOnlyWhenFinished))
        ->setChecked(m_record.onlyWhenLogFinished != 0);
    // Only whole minutes are shown. For 5430 seconds the hours are 5430 / 3600 = 1 and the minutes
    // (5430 / 60) % 60 = 90 % 60 = 30; OK then stores 5400.
    const auto interval = static_cast<int>(m_record.sendIntervalSeconds);
    qobject_cast<GIntSpinButton*>(Field(kHours))->SetValue(interval / 3600);
    qobject_cast<GIntSpinButton*>(Field(kMinutes))->SetValue((interval / 60) % 60);
    qobject_cast<QLineEdit*>(Field(kServer))->setText(TextOf(m_record.smtpServer));
    qobject_cast<GIntSpinButton*>(Field(kPort))->SetValue(static_cast<int>(m_record.smtpPort));
    SelectByData(qobject_cast<QComboBox*>(Field(kEncryption)),
                 static_cast<int>(m_transport.tlsMode));
    qobject_cast<QLineEdit*>(Field(kCaFile))->setText(QString::fromStdString(m_transport.caFile));
    qobject_cast<QCheckBox*>(Field(kAuthentication))
        ->setChecked(m_record.authenticationRequired != 0);
    qobject_cast<QLineEdit*>(Field(kTo))->setText(TextOf(m_record.to));
    qobject_cast<QLineEdit*>(Field(kFrom))->setText(TextOf(m_record.from));
    qobject_cast<QLineEdit*>(Field(kReplyTo))->setText(TextOf(m_record.replyTo));
    qobject_cast<QLineEdit*>(Field(kSubject))->setText(TextOf(m_record.subject));
    QString message = TextOf(m_record.message);
    // The editor works with plain \n; MessageText puts the \r\n back when OK stores the text.
    message.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    qobject_cast<QPlainTextEdit*>(Field(kMessage))->setPlainText(message);
    qobject_cast<QCheckBox*>(Field(kAttach))->setChecked(m_record.attachLogFile != 0);
}

void CEmailSetupDlg::ConnectRules()
{
    for (int control : {kEnable, kOnlyWhenFinished, kAuthentication}) {
        connect(qobject_cast<QCheckBox*>(Field(control)), &QCheckBox::toggled, this,
                &CEmailSetupDlg::UpdateEnabling);
    }
    // The handler is told which field the user changed, so that the rule can correct the other
    // one.
    connect(qobject_cast<GIntSpinButton*>(Field(kHours)), &GIntSpinButton::Edited, this,
            [this] { KeepIntervalAboveZero(true); });
    connect(qobject_cast<GIntSpinButton*>(Field(kMinutes)), &GIntSpinButton::Edited, this,
            [this] { KeepIntervalAboveZero(false); });
    // The attachment is always wanted from here; the stored choice is left as it is.
    auto* attach = qobject_cast<QCheckBox*>(Field(kAttach));
    // QCheckBox::clicked comes from the user's action and not from setChecked, so the handler does
    // not set itself off, and a stored unchecked state still shows after LoadFields. Nothing
    // copies this box back on OK, which is why attachLogFile keeps its value.
    connect(attach, &QCheckBox::clicked, attach, [attach] { attach->setChecked(true); });
    // The lambda looks up m_authentication at the time of the click, so a runner set after
    // construction is used.
    connect(qobject_cast<QPushButton*>(Field(kSettings)), &QPushButton::clicked, this,
            [this] { m_authentication(); });
    auto* message = qobject_cast<QPlainTextEdit*>(Field(kMessage));
    // Setting the shortened text emits textChanged again; the nested call finds 1023 characters
    // and does nothing, which ends the recursion. setPlainText also moves the cursor to the start,
    // hence the move to the end afterwards.
    connect(message, &QPlainTextEdit::textChanged, message, [message] {
        if (message->toPlainText().size() > kLongestMessage) {
            message->setPlainText(message->toPlainText().left(kLongestMessage));
            message->moveCursor(QTextCursor::End);
        }
    });
}

// Recomputes the whole state from three check boxes instead of reacting to a single change.
// kEnable itself is in neither list, as it must stay usable to switch the rest on again.
void CEmailSetupDlg::UpdateEnabling()
{
    const bool enabled = qobject_cast<QCheckBox*>(Field(kEnable))->isChecked();
    const bool periodic = !qobject_cast<QCheckBox*>(Field(kOnlyWhenFinished))->isChecked();
    const bool authentication = qobject_cast<QCheckBox*>(Field(kAuthentication))->isChecked();
    for (int control : {kOnlyWhenFinished, kServer, kPort, kEncryption, kCaFile, kCaBrowse, kTo,
                        kFrom, kReplyTo, kSubject, kMessage, kAttach, kAuthentication}) {
        Field(control)->setEnabled(enabled);
    }
    for (int control : {kHours, kMinutes}) {
        Field(control)->setEnabled(enabled && periodic);
    }
    m_intervalLabel->setEnabled(enabled && periodic);
    Field(kSettings)->setEnabled(enabled && authentication);
}

// Keeps an edit from ending at 0:00 by raising the field that was not edited. With 1:00 and the
// hours turned down to 0, the minutes become 1 and the interval is 0:01; with 0:01 and the minutes
// turned down to 0, the hours become 1 and it is 1:00.
void CEmailSetupDlg::KeepIntervalAboveZero(bool hoursEdited)
{
    auto* hours = qobject_cast<GIntSpinButton*>(Field(kHours));
    auto* minutes = qobject_cast<GIntSpinButton*>(Field(kMinutes));
    if (hours->GetValue() == 0 && minutes->GetValue() == 0) {
        (hoursEdited ? minutes : hours)->SetValue(1);
    }
}

void CEmailSetupDlg::BrowseCaFile()
{
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("CA certificate file"), QString(),
        QStringLiteral("Certificates (*.pem *.crt *.cer);;All files (*)"));
    if (!path.isEmpty()) {
        qobject_cast<QLineEdit*>(Field(kCaFile))->setText(path);
    }
}

// Works on m_record and m_transport directly, so new credentials are there for the next OK, even
// if that OK is refused for another reason. Cancelling the authentication dialog changes nothing
// here.
void CEmailSetupDlg::OpenAuthentication()
{
    // The user name passes through Windows-1252 in both directions, while the password's bytes are
    // taken as UTF-8 without conversion.
    CSmtpAuthDlg dialog(TextOf(m_record.userName),
                        QString::fromStdString(GetFixedText(m_record.password)),
                        m_transport.requireTls, m_messages, this);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    SetFixedText(m_record.userName, Utf8ToCp1252(dialog.User().toStdString()));
    // The dialog refused a password that does not fit whole.
    SetWholeFixedText(m_record.password, dialog.Password().toStdString());
    m_transport.requireTls = dialog.RequireTls();
}

bool CEmailSetupDlg::Refuse(const char* message, int control)
{
    m_messages.ShowError(message);
    Field(control)->setFocus();
    return false;
}

// Copies first and checks mostly afterwards, so a refused OK leaves new values in m_record while
// the dialog stays open; the next OK reads the fields again. notificationsEnabled and
// authenticationRequired have to be set before the steps, which decide by them what to check.
void CEmailSetupDlg::accept()
{
    const int hours = qobject_cast<GIntSpinButton*>(Field(kHours))->GetValue();
    const int minutes = qobject_cast<GIntSpinButton*>(Field(kMinutes))->GetValue();
    // 2:30 is stored as 2 * 3600 + 30 * 60 = 9000 seconds. The field limits keep the largest value
    // at 48:59, which is 176340.
    m_record.sendIntervalSeconds = static_cast<std::uint32_t>(hours * 3600 + minutes * 60);
    m_record.notificationsEnabled = qobject_cast<QCheckBox*>(Field(kEnable))->isChecked() ? 1 : 0;
    m_record.onlyWhenLogFinished =
        qobject_cast<QCheckBox*>(Field(kOnlyWhenFinished))->isChecked() ? 1 : 0;
    m_record.authenticationRequired =
        qobject_cast<QCheckBox*>(Field(kAuthentication))->isChecked() ? 1 : 0;
    // The chain stops at the first refusal, so one message is shown per OK. TakeServer has to come
    // before CheckCredentials, which reads the encryption mode that TakeServer stores.
    if (!TakeServer() || !CheckCredentials() || !TakeAddresses() || !TakeMessage()) {
        return;
    }
    if (m_record.notificationsEnabled == 0 || ServerAnswers()) {
        QDialog::accept();
    }
}

// A bad server name matters only while notifications are on; with them off it is stored as it
// stands, so an empty server field does not block OK.
bool CEmailSetupDlg::TakeServer()
{
    const std::string server = RecordText(qobject_cast<QLineEdit*>(Field(kServer))->text());
    SetFixedText(m_record.smtpServer, server);
    if (m_record.notificationsEnabled != 0 && !IsValidServerName(server)) {
        return Refuse(kInvalidServer, kServer);
    }
    m_record.smtpPort =
        static_cast<std::uint32_t>(qobject_cast<GIntSpinButton*>(Field(kPort))->GetValue());
    m_transport.tlsMode = static_cast<SmtpTlsMode>(
        qobject_cast<QComboBox*>(Field(kEncryption))->currentData().toInt());
    m_transport.caFile =
        TrimmedSetting(qobject_cast<QLineEdit*>(Field(kCaFile))->text()).toStdString();
    return true;
}

// Checked whether or not notifications are on: a server that wants credentials gets both.
bool CEmailSetupDlg::CheckCredentials()
{
    if (m_record.authenticationRequired == 0) {
        return true;
    }
    if (m_record.userName[0] == '\0' || m_record.password[0] == '\0') {
        return Refuse(kNoCredentials, kSettings);
    }
    // Only the mode None is refused here, since it rules out encryption from the outset. With the
    // automatic mode it depends on the server, and ServerAnswers hears about it from the test.
    if (m_record.notificationsEnabled != 0 && m_transport.requireTls &&
        m_transport.tlsMode == SmtpTlsMode::None) {
        return Refuse(kPasswordInClear, kEncryption);
    }
    return true;
}

// Stores the three addresses before looking at them, which lets unfinished addresses be kept when
// notifications are off. To may be a list, From must be a single address, and Reply To may be left
// empty.
bool CEmailSetupDlg::TakeAddresses()
{
    const std::string to = RecordText(qobject_cast<QLineEdit*>(Field(kTo))->text());
    const std::string from = RecordText(qobject_cast<QLineEdit*>(Field(kFrom))->text());
    const std::string replyTo = RecordText(qobject_cast<QLineEdit*>(Field(kReplyTo))->text());
    SetFixedText(m_record.to, to);
    SetFixedText(m_record.from, from);
    SetFixedText(m_record.replyTo, replyTo);
    if (m_record.notificationsEnabled == 0) {
        return true;
    }
    // A line break would start a header of its own in the mail.
    if (HasLineBreak(to) || !IsValidAddressList(to)) {
        return Refuse(kInvalidTo, kTo);
    }
    if (HasLineBreak(from) || !IsValidAddress(from)) {
        return Refuse(kInvalidFrom, kFrom);
    }
    if (HasLineBreak(replyTo) || (!replyTo.empty() && !IsValidAddress(replyTo))) {
        return Refuse(kInvalidReplyTo, kReplyTo);
    }
    return true;
}

// The line break check applies with notifications off as well, unlike the address checks. A
// refused subject leaves the subject and message in m_record untouched.
bool CEmailSetupDlg::TakeMessage()
{
    const std::string subject = RecordText(qobject_cast<QLineEdit*>(Field(kSubject))->text());
    if (HasLineBreak(subject)) {
        return Refuse(kSubjectLineBreak, kSubject);
    }
    SetFixedText(m_record.subject, subject);
    SetFixedText(m_record.message,
                 MessageText(qobject_cast<QPlainTextEdit*>(Field(kMessage))->toPlainText()));
    return true;
}

// Returns whether the dialog may close, which is not the same as whether the test passed: after a
// failure the user is asked, and Yes keeps the settings as they are. No returns false, moves the
// focus to a field to correct and leaves the dialog open.
bool CEmailSetupDlg::ServerAnswers()
{
    std::string reason;
    const SmtpServer server = MakeSmtpServer(m_record, m_transport, true);
    switch (m_tester(server, reason)) {
        case ServerTestResult::Connected:
            m_messages.ShowInformation(server.HasCredentials() ? kServerAcceptedLogin
                                                               : kServerAnswered);
            return true;
        case ServerTestResult::NoConnection:
            if (m_messages.AskYesNo(WithReason(kNoConnection, reason), IMessageSink::Preset::Yes)) {
                return true;
            }
            Field(kServer)->setFocus();
            return false;
        case ServerTestResult::AuthenticationFailed:
            if (m_messages.AskYesNo(WithReason(kAuthenticationFailed, reason),
                                    IMessageSink::Preset::Yes)) {
                return true;
            }
            Field(kSettings)->setFocus();
            // Opens the authentication dialog straight away; the changed credentials are not
            // tested until OK is pressed again.
            m_authentication();
            return false;
        case ServerTestResult::TlsNotOffered:
            if (m_messages.AskYesNo(kNoStartTls, IMessageSink::Preset::Yes)) {
                return true;
            }
            Field(kSettings)->setFocus();
            return false;
    }
    return false;
}

}  // namespace quorvant
