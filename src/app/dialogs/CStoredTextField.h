#pragma once

#include <QLineEdit>
#include <QValidator>

namespace quorvant {

// A one-line text that a log file or a settings record keeps in Windows-1252, at most 127
// characters. A character without a form there (Chinese, Japanese, Greek, ...) would be stored as
// '?', so it is not taken, and the field says why at once instead of the report showing '?'.
class CStoredTextField : public QLineEdit {
public:
    static constexpr int kLongestText = 127;

    explicit CStoredTextField(QWidget* parent = nullptr);
};

// Accepts texts whose every character has a Windows-1252 form; tells the user when it refuses.
class CStoredTextValidator : public QValidator {
public:
    explicit CStoredTextValidator(QLineEdit* field);

    State validate(QString& input, int& position) const override;

private:
    QLineEdit* m_field;
};

}  // namespace quorvant
