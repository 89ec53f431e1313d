#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace quorvant {

// "Printout Comments": the text printed under the report.
class CPrintoutComment : public QDialog {
    Q_OBJECT

public:
    static constexpr int kMaximumLength = 4095;

    explicit CPrintoutComment(const QString& comment, QWidget* parent = nullptr);
    // The text as it stands, cut to the longest comment kept.
    QString Comment() const;
    QPlainTextEdit* TextField() const { return m_text; }

private:
    QPlainTextEdit* m_text;
};

}  // namespace quorvant
