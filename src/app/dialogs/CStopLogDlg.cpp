/*
 * Asks for a password and closes as accepted only when the typed text equals the one given to the
 * constructor; Cancel goes to reject and skips the check.
 */
#include "app/dialogs/CStopLogDlg.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

#include "core/IMessageSink.h"

namespace quorvant {

CStopLogDlg::CStopLogDlg(QString password, IMessageSink& messages, QWidget* parent)
    : QDialog(parent), m_password(std::move(password)), m_messages(messages), m_field(new QLineEdit)
{
    setWindowTitle(QStringLiteral("Stop Logging"));
    m_field->setEchoMode(QLineEdit::Password);
    m_field->setMaxLength(63);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Enter Password"), m_field);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &CStopLogDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CStopLogDlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void CStopLogDlg::accept()
{
    // The comparison covers case and spaces. On a mismatch the early return leaves the dialog open
    // with the typed text in place, so the user can correct it.
    if (m_field->text() != m_password) {
        m_messages.ShowError("Wrong password!");
        return;
    }
    QDialog::accept();
}

}  // namespace quorvant
