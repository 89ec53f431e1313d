#pragma once

#include <QDialog>

#include <functional>
#include <string>

#include "settings/MqttSettings.h"

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvant {

// "MQTT…": whether and where the program publishes its records (broker, port, TLS and its CA
// file, login, topic prefix, station name, Home Assistant discovery), with a connection test.
// Settings that cannot work are refused in the dialog itself, with the field in question focused.
class CMqttDlg : public QDialog {
    Q_OBJECT

public:
    // Connects once with the settings and the password; true when the broker took it, with what
    // happened in words. The default runs off the user-interface thread.
    using ConnectionTester =
        std::function<bool(const MqttSettings&, const QString& password, std::string& outcome)>;

    CMqttDlg(const MqttSettings& settings, const QString& password, QWidget* parent = nullptr);

    // The fields as they stand; a port that is no number reads as 0.
    MqttSettings Settings() const;
    QString Password() const;
    void SetConnectionTester(ConnectionTester tester) { m_tester = std::move(tester); }

    // What the dialog says of the last check or test.
    QString ResultText() const;
    QPushButton* TestButton() const { return m_test; }

    void accept() override;

private:
    void BuildFields(const MqttSettings& settings, const QString& password);
    QLineEdit* AddLine(const QString& label, const QString& value, const QString& name);
    void TlsToggled(bool tls);
    void BrowseCaFile();
    void TestConnection();
    // False with the problem shown when the fields cannot be used.
    bool Check(const MqttSettings& settings);
    void ShowResult(const QString& text, bool good);

    ConnectionTester m_tester;
    QFormLayout* m_form = nullptr;
    QCheckBox* m_enabled = nullptr;
    QLineEdit* m_host = nullptr;
    QLineEdit* m_port = nullptr;
    QCheckBox* m_tls = nullptr;
    QLineEdit* m_caFile = nullptr;
    QPushButton* m_caBrowse = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QLineEdit* m_prefix = nullptr;
    QLineEdit* m_station = nullptr;
    QCheckBox* m_discovery = nullptr;
    QPushButton* m_test = nullptr;
    QLabel* m_result = nullptr;
};

}  // namespace quorvant
