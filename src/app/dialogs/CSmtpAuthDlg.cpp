/*
 * Asks for the user name and password of a mail server and whether TLS is required. Pressing OK
 * trims both texts into m_userText and m_passwordText and checks them; the first problem is
 * reported, the cursor goes to the field at fault and the dialog stays open. User and Password
 * return those trimmed copies, so they are empty until OK is pressed, whereas RequireTls reads its
 * box directly.
 */
#include "app/dialogs/CSmtpAuthDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/IMessageSink.h"
#include "settings/EmailRecord.h"

namespace quorvant {

namespace {

const char kSmtpPasswordTooLong[] =
    "The password is too long!\n\nIt may have at most 127 characters, fewer when it has "
    "letters such as \u00e5, \u00e4 or \u00f6 (these count twice) or CJK characters (three "
    "times).";

// The limit counts characters and also cuts the text passed in. A password of 70 two-byte letters
// fits it but takes 140 bytes, so accept measures the bytes again.
QLineEdit* MakeField(const QString& text, const QString& name)
{
    auto* field = new QLineEdit(text);
    field->setMaxLength(CSmtpAuthDlg::kLongestText);
    field->setObjectName(name);
    return field;
}

}  // namespace

// Moves in from both ends and leaves blanks inside the text alone. If nothing but such characters
// is there, first meets last and the result is empty. This differs from QString::trimmed, which
// keeps control characters such as code 1 and cuts a no-break space.
QString TrimmedSetting(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= 32) {
        ++first;
    }
    while (last > first && text.at(last - 1).unicode() <= 32) {
        --last;
    }
    return text.mid(first, last - first);
}

CSmtpAuthDlg::CSmtpAuthDlg(const QString& user, const QString& password, bool requireTls,
                           IMessageSink& messages, QWidget* parent)
    : QDialog(parent),
      m_messages(messages),
      m_user(MakeField(user, QStringLiteral("1198"))),
      m_password(MakeField(password, QStringLiteral("1026"))),
      m_requireTls(
          new QCheckBox(QStringLiteral("Send the password over an encrypted connection only")))
{
    setWindowTitle(QStringLiteral("SMTP Authentication"));
    m_password->setEchoMode(QLineEdit::Password);
    m_requireTls->setChecked(requireTls);
    m_requireTls->setToolTip(QStringLiteral(
        "The mail is sent only when the server offers TLS, so that nobody on the network can read "
        "the password."));
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Username"), m_user);
    form->addRow(QStringLiteral("Password"), m_password);
    form->addRow(m_requireTls);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSmtpAuthDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CSmtpAuthDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(380);
}

bool CSmtpAuthDlg::RequireTls() const
{
    return m_requireTls->isChecked();
}

// The texts are trimmed before the tests, so a field with nothing but blanks counts as empty. The
// copies are overwritten even when a test fails; the caller should use them after an accepted
// dialog.
void CSmtpAuthDlg::accept()
{
    m_userText = TrimmedSetting(m_user->text());
    m_passwordText = TrimmedSetting(m_password->text());
    if (m_userText.isEmpty()) {
        m_messages.ShowError("You must enter a user name!");
        m_user->setFocus();
        return;
    }
    if (m_passwordText.isEmpty()) {
        m_messages.ShowError("You must enter a password!");
        m_password->setFocus();
        return;
    }
    // Kept as UTF-8 in a field of 127 bytes; a password cut to fit would never be accepted.
    if (m_passwordText.toUtf8().size() >= static_cast<qsizetype>(kSmtpPasswordSize)) {
        // The limit itself is refused too, so a stored password takes at least one byte less than
        // kSmtpPasswordSize.
        m_messages.ShowError(kSmtpPasswordTooLong);
        m_password->setFocus();
        return;
    }
    QDialog::accept();
}

}  // namespace quorvant
