/*
 * Limits a line edit to text that Windows-1252 can hold, through a validator that judges the whole
 * text at every edit.
 */
#include "app/dialogs/CStoredTextField.h"

#include <QToolTip>

#include "core/TextCodec.h"

namespace quorvant {

CStoredTextField::CStoredTextField(QWidget* parent) : QLineEdit(parent)
{
    setMaxLength(kLongestText);
    setValidator(new CStoredTextValidator(this));
}

CStoredTextValidator::CStoredTextValidator(QLineEdit* field) : QValidator(field), m_field(field) {}

QValidator::State CStoredTextValidator::validate(QString& input, int&) const
{
    if (FitsCp1252(input.toStdString())) {
        return Acceptable;
    }
    QToolTip::showText(m_field->mapToGlobal(QPoint(0, m_field->height())),
                       QStringLiteral("Log files keep Western European text (Windows-1252) only: "
                                      "this character cannot be stored."),
                       m_field);
    // Invalid, unlike Intermediate, makes the line edit refuse the change and keep its former
    // text.
    return Invalid;
}

}  // namespace quorvant
