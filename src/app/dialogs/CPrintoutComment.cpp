/*
 * Edits a plain multi-line text in a small dialog with OK, Cancel and Clear. The text is cut to
 * kMaximumLength both when it is put in and when Comment reads it back.
 */
#include "app/dialogs/CPrintoutComment.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvant {

CPrintoutComment::CPrintoutComment(const QString& comment, QWidget* parent)
    : QDialog(parent), m_text(new QPlainTextEdit(comment.left(kMaximumLength)))
{
    setWindowTitle(QStringLiteral("Printout Comments"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // A button with ResetRole raises neither accepted nor rejected, so Clear empties the text and
    // leaves the dialog open.
    QPushButton* clear = buttons->addButton(QStringLiteral("Clear"), QDialogButtonBox::ResetRole);
    connect(clear, &QPushButton::clicked, m_text, &QPlainTextEdit::clear);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPrintoutComment::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPrintoutComment::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(buttons);
    resize(460, 300);
}

QString CPrintoutComment::Comment() const
{
    // The editor takes text of any length, so the limit has to be applied here: of 5000 typed
    // characters the first 4095 are returned.
    return m_text->toPlainText().left(kMaximumLength);
}

}  // namespace quorvant
