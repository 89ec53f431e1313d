#pragma once

#include <QDialog>

class QLineEdit;

namespace quorvant {

class IMessageSink;

// "Stop Logging": the stop password must be typed exactly before a protected log stops.
class CStopLogDlg : public QDialog {
    Q_OBJECT

public:
    CStopLogDlg(QString password, IMessageSink& messages, QWidget* parent = nullptr);
    QLineEdit* PasswordField() const { return m_field; }
    void accept() override;

private:
    QString m_password;
    IMessageSink& m_messages;
    QLineEdit* m_field;
};

}  // namespace quorvant
