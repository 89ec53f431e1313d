// The Email Notification and SMTP Authentication dialogs: enabling, the interval rule and every
// check of OK with its message and focus, with a scripted server test.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "RecordingSink.h"
#include "app/dialogs/CEmailSetupDlg.h"
#include "app/dialogs/CSmtpAuthDlg.h"
#include "core/FixedText.h"
#include "display/GIntSpinButton.h"

namespace quorvant {
namespace {

using Dlg = CEmailSetupDlg;

// The tests build an EmailRecord, hand it to a DialogRig and work the dialog's controls by their
// number, as a user would leave them, then call accept() directly. The outcome is read from three
// places: the dialog's result and taken record, the messages kept by the sink, and the widget that
// was given the focus. The rig answers the server test and the request for the authentication
// dialog itself, so the tests choose what the server says. The cases for CSmtpAuthDlg need no rig
// and create the dialog with a sink of their own.
EmailRecord ValidRecord()
{
    // The valid row of the OK test is accepted without credentials, so it relies on the default
    // record leaving authentication off.
    EmailRecord record = MakeDefaultEmailRecord();
    // With notifications off, OK skips the server and address checks, so the rows that expect an
    // error there need them on.
    record.notificationsEnabled = 1;
    SetFixedText(record.smtpServer, "smtp.example.com");
    SetFixedText(record.to, "ann@example.com");
    SetFixedText(record.from, "logger@example.com");
    return record;
}

// The cast gives null when the control is of another class, and the callers use the result
// unchecked, so Widget must match the control's real type.
template <class Widget>
Widget* FieldOf(const Dlg& dialog, int control)
{
    return qobject_cast<Widget*>(dialog.Field(control));
}

// Enters the number by key events, so the field takes it as an edit by the user. The old digits
// are removed first, or they would mix with the new ones, and Return ends the edit. The interval
// rule acts on each finished edit, so the order of calls matters to a test.
void TypeNumber(GIntSpinButton* field, int value)
{
    field->TextField()->selectAll();
    QTest::keyClick(field->TextField(), Qt::Key_Backspace);
    QTest::keyClicks(field->TextField(), QString::number(value));
    QTest::keyClick(field->TextField(), Qt::Key_Return);
}

// A dialog whose server test answers `result` and whose authentication dialog only counts.
struct DialogRig {
    explicit DialogRig(const EmailRecord& record,
                       ServerTestResult result = ServerTestResult::Connected,
                       MailTransportSettings transport = {})
        : dialog(record, transport, sink)
    {
        // The result is fixed when the rig is built, but reason is read through this at each call,
        // so a test may still set it before accept(). The lambda points into the rig, which must
        // therefore stay where it was built.
        dialog.SetServerTester([this, result](const SmtpServer& server, std::string& why) {
            ++serverTests;
            testedServer = server;
            why = result == ServerTestResult::Connected ? std::string() : reason;
            return result;
        });
        // Nothing opens here; the counter alone shows that the dialog asked for the authentication
        // settings.
        dialog.SetAuthenticationRunner([this] { ++authenticationDialogs; });
    }
    // Stands before dialog because the dialog is constructed with it; members are built in this
    // order and destroyed in reverse, so the sink outlives the dialog.
    test::RecordingSink sink;
    Dlg dialog;
    int serverTests = 0;
    int authenticationDialogs = 0;
    // The server settings the dialog passed to its latest test; a default value as long as
    // serverTests is 0.
    SmtpServer testedServer;
    std::string reason;  // what the server test gives as the cause of a failure
};

TEST(EmailNotificationDialog, EnablingFollowsTheThreeTicks)
{
    struct Case {
        // The first three are the ticks set, the next three the expected state of the interval
        // fields, the server group and the settings button.
        bool enabled, onlyFinished, authentication;
        bool interval, server, settings;
    };
    // The rows follow three rules: the interval needs enabled without onlyFinished, the server
    // group needs enabled alone, and the settings button needs enabled with authentication. In the
    // first row authentication is ticked, yet the button stays off because notifications are off.
    const Case cases[] = {
        {false, false, true, false, false, false},
        {true, false, false, true, true, false},
        {true, true, false, false, true, false},
        {true, true, true, false, true, true},
    };
    for (const Case& c : cases) {
        DialogRig rig(MakeDefaultEmailRecord());
        // setChecked also works on a disabled box, so the first row can still tick authentication
        // after this line has switched the group off.
        FieldOf<QCheckBox>(rig.dialog, Dlg::kEnable)->setChecked(c.enabled);
        FieldOf<QCheckBox>(rig.dialog, Dlg::kOnlyWhenFinished)->setChecked(c.onlyFinished);
        FieldOf<QCheckBox>(rig.dialog, Dlg::kAuthentication)->setChecked(c.authentication);
        const auto on = [&rig](int control) { return rig.dialog.Field(control)->isEnabled(); };
        EXPECT_EQ(on(Dlg::kHours), c.interval);
        EXPECT_EQ(on(Dlg::kMinutes), c.interval);
        for (int control : {Dlg::kServer, Dlg::kPort, Dlg::kTo, Dlg::kFrom, Dlg::kReplyTo,
                            Dlg::kSubject, Dlg::kMessage, Dlg::kAttach, Dlg::kAuthentication,
                            Dlg::kOnlyWhenFinished, Dlg::kEncryption, Dlg::kCaFile}) {
            EXPECT_EQ(on(control), c.server) << control;
        }
        EXPECT_EQ(on(Dlg::kSettings), c.settings);
        // Has to hold in the first row too, or notifications could not be switched on again.
        EXPECT_TRUE(on(Dlg::kEnable));
    }
}

TEST(EmailNotificationDialog, IntervalIsNeverZero)
{
    EmailRecord record = ValidRecord();
    // The interval fields are enabled only while this is off.
    record.onlyWhenLogFinished = 0;
    // 3660 s is 1 h and 1 min, which the two fields show as 1 and 1.
    record.sendIntervalSeconds = 3660;
    DialogRig rig(record);
    auto* hours = FieldOf<GIntSpinButton>(rig.dialog, Dlg::kHours);
    auto* minutes = FieldOf<GIntSpinButton>(rig.dialog, Dlg::kMinutes);
    EXPECT_EQ(hours->Value(), 1);
    EXPECT_EQ(minutes->Value(), 1);
    // Leaves 1 h 0 min, which is allowed, so the hours are not touched yet.
    TypeNumber(minutes, 0);
    TypeNumber(hours, 0);  // both zero by this edit: the other becomes 1
    EXPECT_EQ(minutes->Value(), 1);
    // The hours are 0 from the edit before, so this edit makes both zero and the hours become 1:
    // the rule works in both directions.
    TypeNumber(minutes, 0);
    EXPECT_EQ(hours->Value(), 1);
    TypeNumber(hours, 2);
    TypeNumber(minutes, 30);
    rig.dialog.accept();
    // 2 h and 30 min are 7200 + 1800 = 9000 s.
    EXPECT_EQ(rig.dialog.Record().sendIntervalSeconds, 9000u);
}

// Each row makes one change to a record that would be accepted, so the message can come only from
// that change. Exactly one message is expected, which means that OK stops at the first check that
// fails.
TEST(EmailNotificationDialog, OkChecksEveryFieldWithItsMessageAndFocus)
{
    struct Case {
        const char* what;
        std::function<void(DialogRig&)> change;
        const char* message;  // empty: accepted
        // 0 means that the focus is not checked.
        int focus;
    };
    // Makes the change for one line edit. Only the pointer to the text is kept, which is enough
    // for the string literals passed here.
    const auto setText = [](int control, const char* text) {
        return [control, text](DialogRig& rig) {
            FieldOf<QLineEdit>(rig.dialog, control)->setText(QString::fromUtf8(text));
        };
    };
    const Case cases[] = {
        {"valid", [](DialogRig&) {}, "", 0},
        {"no dot", setText(Dlg::kServer, "localhost"), "You must enter a valid SMTP server!",
         Dlg::kServer},
        {"double dot", setText(Dlg::kServer, "smtp..example"),
         "You must enter a valid SMTP server!", Dlg::kServer},
        {"at sign", setText(Dlg::kServer, "me@smtp.example"), "You must enter a valid SMTP server!",
         Dlg::kServer},
        {"empty to", setText(Dlg::kTo, "  "), "The \"To\" address is invalid!", Dlg::kTo},
        {"one bad to", setText(Dlg::kTo, "ann@example.com; bob@example"),
         "The \"To\" address is invalid!", Dlg::kTo},
        {"two to", setText(Dlg::kTo, " ann@example.com ;, bob@example.com "), "", 0},
        {"from", setText(Dlg::kFrom, "@example.com"), "The \"From\" address is invalid!",
         Dlg::kFrom},
        {"reply to", setText(Dlg::kReplyTo, "a@b@c.de"), "The \"Reply To\" address is invalid!",
         Dlg::kReplyTo},
        {"to with a line break", setText(Dlg::kTo, "ann@example.com\nBcc: eve@evil.example"),
         "The \"To\" address is invalid!", Dlg::kTo},
        {"subject with a line break", setText(Dlg::kSubject, "Hi\r\nBcc: eve@evil.example"),
         "The \"Subject\" must be one line!", Dlg::kSubject},
        {"authentication without credentials",
         [](DialogRig& rig) {
             FieldOf<QCheckBox>(rig.dialog, Dlg::kAuthentication)->setChecked(true);
         },
         "You must enter user authentication settings!", Dlg::kSettings},
        {"credentials checked when disabled too",
         [](DialogRig& rig) {
             // The same missing credentials as in the row before, but with notifications off: this
             // check does not depend on the enable tick.
             FieldOf<QCheckBox>(rig.dialog, Dlg::kAuthentication)->setChecked(true);
             FieldOf<QCheckBox>(rig.dialog, Dlg::kEnable)->setChecked(false);
         },
         // "&Settings" is disabled then and cannot take the focus
         "You must enter user authentication settings!", 0},
        {"addresses not checked when disabled",
         [](DialogRig& rig) {
             // Neither "nobody" nor an empty server name would pass with notifications on.
             FieldOf<QCheckBox>(rig.dialog, Dlg::kEnable)->setChecked(false);
             FieldOf<QLineEdit>(rig.dialog, Dlg::kTo)->setText(QStringLiteral("nobody"));
             FieldOf<QLineEdit>(rig.dialog, Dlg::kServer)->setText(QString());
         },
         "", 0},
    };
    for (const Case& c : cases) {
        DialogRig rig(ValidRecord());
        c.change(rig);
        rig.dialog.accept();
        if (*c.message == '\0') {
            // The streamed text is evaluated only when the check fails, and then there is a first
            // error to show.
            EXPECT_TRUE(rig.sink.errors.empty()) << c.what << ": " << rig.sink.errors.front();
            EXPECT_EQ(rig.dialog.result(), QDialog::Accepted) << c.what;
            continue;
        }
        ASSERT_EQ(rig.sink.errors.size(), 1u) << c.what;
        EXPECT_EQ(rig.sink.errors[0], c.message) << c.what;
        // A dialog that OK has not closed keeps its initial result, which is Rejected.
        EXPECT_NE(rig.dialog.result(), QDialog::Accepted) << c.what;
        if (c.focus != 0) {
            // focusWidget() gives the child that was last given the focus, so this works although
            // the dialog is never shown.
            EXPECT_EQ(rig.dialog.focusWidget(), rig.dialog.Field(c.focus)) << c.what;
        }
        // The field checks come before the server test, so a refused entry never reaches the
        // server.
        EXPECT_EQ(rig.serverTests, 0) << c.what;
    }
}

TEST(EmailNotificationDialog, ServerTestQuestions)
{
    // Handed to the rig as its reason, and expected back word for word at the end of the two
    // questions that give one.
    const std::string answer = "Login denied (the server answered: 535 5.7.8 Bad credentials)";
    const std::string noConnection =
        "Failed to connect to the SMTP server!\n\nAre you sure that the SMTP server and port no "
        "is correct ?\n\nReason: " +
        answer;
    const std::string authFailed =
        "Authentication failed when connecting to the SMTP server!\n\nAre you sure that the "
        "username and password is correct ?\n\nReason: " +
        answer;
    const std::string noStartTls =
        "The server does not offer STARTTLS; the password is not sent without encryption.\n\nDo "
        "you want to keep these settings?";
    struct Case {
        ServerTestResult result;
        // The user's reply to the question: yes keeps the settings and closes the dialog, no
        // returns to it.
        bool answer;
        const std::string* question;  // null: none asked
        bool accepted;
        int focus;
        int authenticationDialogs;
    };
    // Refusing after a failed login opens the authentication dialog once and leaves the focus on
    // the settings button; refusing when STARTTLS is missing only moves the focus there.
    const Case cases[] = {
        {ServerTestResult::Connected, true, nullptr, true, 0, 0},
        {ServerTestResult::NoConnection, true, &noConnection, true, 0, 0},
        {ServerTestResult::NoConnection, false, &noConnection, false, Dlg::kServer, 0},
        {ServerTestResult::AuthenticationFailed, true, &authFailed, true, 0, 0},
        {ServerTestResult::AuthenticationFailed, false, &authFailed, false, Dlg::kSettings, 1},
        {ServerTestResult::TlsNotOffered, true, &noStartTls, true, 0, 0},
        {ServerTestResult::TlsNotOffered, false, &noStartTls, false, Dlg::kSettings, 0},
    };
    for (const Case& c : cases) {
        EmailRecord record = ValidRecord();
        // With authentication on, both credentials must be filled in, or OK would stop before the
        // server test.
        record.authenticationRequired = 1;
        SetFixedText(record.userName, "logger");
        SetFixedText(record.password, "pw");
        DialogRig rig(record, c.result);
        rig.reason = answer;
        rig.sink.answer = c.answer;
        rig.dialog.accept();
        EXPECT_EQ(rig.serverTests, 1);
        EXPECT_EQ(rig.testedServer.user, "logger");
        if (c.question == nullptr) {
            EXPECT_TRUE(rig.sink.questions.empty());
            // A check that went through says so.
            ASSERT_EQ(rig.sink.notes.size(), 1u);
            EXPECT_EQ(rig.sink.notes[0],
                      "The SMTP server answered and accepted the user name and password: the "
                      "settings work.");
        } else {
            // An assertion, since the next line reads the first element; when it fails, the
            // remaining rows are not run.
            ASSERT_EQ(rig.sink.questions.size(), 1u);
            EXPECT_EQ(rig.sink.questions[0], *c.question);
            EXPECT_TRUE(rig.sink.notes.empty());
        }
        EXPECT_EQ(rig.dialog.result() == QDialog::Accepted, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(rig.dialog.focusWidget(), rig.dialog.Field(c.focus));
        }
        EXPECT_EQ(rig.authenticationDialogs, c.authenticationDialogs);
    }
}

TEST(EmailNotificationDialog, TextsAreTrimmedAndTheAttachFlagKept)
{
    EmailRecord record = ValidRecord();
    record.attachLogFile = 0;
    DialogRig rig(record);
    auto* attach = FieldOf<QCheckBox>(rig.dialog, Dlg::kAttach);
    EXPECT_FALSE(attach->isChecked());
    attach->click();
    attach->click();
    // An ordinary check box would be clear again after two clicks.
    EXPECT_TRUE(attach->isChecked());  // stays ticked whenever it is clicked
    FieldOf<QLineEdit>(rig.dialog, Dlg::kServer)->setText(QStringLiteral("\t smtp.example.com "));
    FieldOf<QLineEdit>(rig.dialog, Dlg::kSubject)->setText(QStringLiteral("  Status  "));
    FieldOf<QPlainTextEdit>(rig.dialog, Dlg::kMessage)
        ->setPlainText(QStringLiteral("  Two\nlines "));
    // The third entry of the list is implicit TLS, as the transport read back below shows.
    FieldOf<QComboBox>(rig.dialog, Dlg::kEncryption)->setCurrentIndex(2);
    rig.dialog.accept();
    ASSERT_EQ(rig.dialog.result(), QDialog::Accepted);
    const EmailRecord& taken = rig.dialog.Record();
    EXPECT_EQ(GetFixedText(taken.smtpServer), "smtp.example.com");
    EXPECT_EQ(GetFixedText(taken.subject), "Status");
    EXPECT_EQ(GetFixedText(taken.message), "  Two\r\nlines ");  // the message is not trimmed
    // The ticks made by clicking do not reach the record, which keeps the 0 it came with.
    EXPECT_EQ(taken.attachLogFile, 0);
    EXPECT_EQ(rig.dialog.Transport().tlsMode, SmtpTlsMode::Implicit);
}

TEST(EmailNotificationDialog, PasswordInClearIsRefused)
{
    EmailRecord record = ValidRecord();
    record.authenticationRequired = 1;
    SetFixedText(record.userName, "logger");
    SetFixedText(record.password, "pw");
    MailTransportSettings transport;
    // Without encryption the password would be sent in clear, which the transport settings forbid
    // while requireTls has its default. The scripted server answers Connected, so the refusal is
    // the dialog's own.
    transport.tlsMode = SmtpTlsMode::None;
    DialogRig rig(record, ServerTestResult::Connected, transport);
    rig.dialog.accept();
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.dialog.focusWidget(), rig.dialog.Field(Dlg::kEncryption));
    transport.requireTls = false;  // the user allowed it in the authentication settings
    // The transport is passed in when the dialog is built, so the changed setting needs a new rig.
    DialogRig allowed(record, ServerTestResult::Connected, transport);
    allowed.dialog.accept();
    EXPECT_EQ(allowed.dialog.result(), QDialog::Accepted);
}

TEST(SmtpAuthenticationDialog, BothFieldsAreRequiredAndTrimmed)
{
    struct Case {
        const char* user;
        const char* password;
        const char* message;  // empty: accepted
        bool focusOnPassword;
    };
    // Text of blanks or tabs alone counts as empty, and blanks around a good entry are removed
    // before it is returned.
    const Case cases[] = {
        {"", "pw", "You must enter a user name!", false},
        {"  ", "pw", "You must enter a user name!", false},
        {"logger", " \t", "You must enter a password!", true},
        {"  logger ", " pw ", "", false},
    };
    for (const Case& c : cases) {
        test::RecordingSink sink;
        CSmtpAuthDlg dialog(QString(), QString(), true, sink);
        dialog.UserField()->setText(QString::fromLatin1(c.user));
        dialog.PasswordField()->setText(QString::fromLatin1(c.password));
        dialog.accept();
        if (*c.message == '\0') {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.User(), QStringLiteral("logger"));
            EXPECT_EQ(dialog.Password(), QStringLiteral("pw"));
            continue;
        }
        ASSERT_EQ(sink.errors.size(), 1u) << c.user;
        EXPECT_EQ(sink.errors[0], c.message);
        EXPECT_EQ(dialog.focusWidget(),
                  c.focusOnPassword ? dialog.PasswordField() : dialog.UserField());
    }
    test::RecordingSink sink;
    CSmtpAuthDlg dialog(QStringLiteral("x"), QStringLiteral("y"), true, sink);
    EXPECT_EQ(dialog.PasswordField()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.UserField()->maxLength(), 127);
    // Gives back the third constructor argument.
    EXPECT_TRUE(dialog.RequireTls());
}

// The password is kept whole as UTF-8 in 127 bytes: 42 CJK characters fit, 43 would be cut.
TEST(SmtpAuthenticationDialog, APasswordThatDoesNotFitWholeIsRefused)
{
    // The character used below takes three bytes in UTF-8: 42 of them make 126 bytes, within the
    // 127, and 43 make 129.
    for (const int characters : {42, 43}) {
        test::RecordingSink sink;
        CSmtpAuthDlg dialog(QStringLiteral("logger"), QString(), true, sink);
        const QString password(characters, QChar(0x5bc6));
        dialog.PasswordField()->setText(password);
        dialog.accept();
        if (characters == 42) {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.Password(), password);
            continue;
        }
        ASSERT_EQ(sink.errors.size(), 1u);
        // rfind from position 0 tests the start of the message only, so the text after it may
        // change freely.
        EXPECT_EQ(sink.errors[0].rfind("The password is too long!", 0), 0u) << sink.errors[0];
        EXPECT_NE(dialog.result(), QDialog::Accepted);
    }
}

}  // namespace
}  // namespace quorvant
