/*
 * Puts the MQTT settings and the password into one form, reads them back on request and can try
 * them against a broker before they are accepted. The widgets hold the only copy of the values
 * being edited: the constructor fills them, and Settings() and Password() read them anew at each
 * call. Both OK and the connection test go through Check, which shows a problem in the result
 * label and moves the focus to its field. The test then hands the values to a replaceable tester
 * and writes its outcome into the same label.
 */
#include "app/dialogs/CMqttDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <chrono>

#include "app/services/MqttSetup.h"
#include "app/services/RunOffThread.h"
#include "mqtt/MqttBrokerTest.h"

namespace quorvant {

namespace {

// A broker that has not answered by then is taken as unreachable.
constexpr auto kTestTimeout = std::chrono::seconds(10);
constexpr int kMinimumWidth = 460;

// The default tester. The lambda writes `connected` and `outcome` through references to the
// caller's variables, so this relies on RunOffThread returning only when the work has ended.
bool TestOffThread(const MqttSettings& settings, const QString& password, std::string& outcome)
{
    bool connected = false;
    const mqtt::MqttConnection connection = MqttConnectionOf(settings, password);
    RunOffThread([&] { connected = mqtt::TestMqttBroker(connection, kTestTimeout, &outcome); });
    return connected;
}

}  // namespace

CMqttDlg::CMqttDlg(const MqttSettings& settings, const QString& password, QWidget* parent)
    : QDialog(parent), m_tester(TestOffThread)
{
    setWindowTitle(QStringLiteral("MQTT"));
    setMinimumWidth(kMinimumWidth);
    BuildFields(settings, password);
}

// Fills every field before connecting the signals, so loading stored settings does not set off the
// handlers meant for the user's changes.
void CMqttDlg::BuildFields(const MqttSettings& settings, const QString& password)
{
    auto* layout = new QVBoxLayout(this);
    m_enabled = new QCheckBox(QStringLiteral("Publish every record and the live levels to an "
                                             "MQTT broker"),
                              this);
    m_enabled->setObjectName(QStringLiteral("enabled"));
    m_enabled->setChecked(settings.enabled);
    layout->addWidget(m_enabled);
    // Must exist before the first AddLine call, which adds its row to this form.
    m_form = new QFormLayout;
    layout->addLayout(m_form);
    m_host = AddLine(QStringLiteral("Broker:"), settings.host, QStringLiteral("host"));
    m_host->setPlaceholderText(QStringLiteral("host name or IP address"));
    m_port =
        AddLine(QStringLiteral("Port:"), QString::number(settings.port), QStringLiteral("port"));
    m_tls = new QCheckBox(QStringLiteral("TLS (the broker's certificate is verified)"), this);
    m_tls->setObjectName(QStringLiteral("tls"));
    m_tls->setChecked(settings.tls);
    m_form->addRow(QString(), m_tls);
    auto* caRow = new QHBoxLayout;
    m_caFile = new QLineEdit(settings.caFile, this);
    m_caFile->setObjectName(QStringLiteral("caFile"));
    m_caFile->setPlaceholderText(QStringLiteral("none: the system's certificates"));
    m_caBrowse = new QPushButton(QStringLiteral("Browse..."), this);
    caRow->addWidget(m_caFile, 1);
    caRow->addWidget(m_caBrowse);
    m_form->addRow(QStringLiteral("CA file:"), caRow);
    m_user = AddLine(QStringLiteral("User:"), settings.user, QStringLiteral("user"));
    m_user->setPlaceholderText(QStringLiteral("none: no login"));
    m_password = AddLine(QStringLiteral("Password:"), password, QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_prefix = AddLine(QStringLiteral("Topic prefix:"), settings.prefix, QStringLiteral("prefix"));
    m_station =
        AddLine(QStringLiteral("Station name:"), settings.station, QStringLiteral("station"));
    m_discovery = new QCheckBox(QStringLiteral("Home Assistant discovery"), this);
    m_discovery->setObjectName(QStringLiteral("discovery"));
    m_discovery->setChecked(settings.discovery);
    m_form->addRow(QString(), m_discovery);

    auto* testRow = new QHBoxLayout;
    m_test = new QPushButton(QStringLiteral("Test Connection"), this);
    testRow->addWidget(m_test);
    testRow->addStretch(1);
    layout->addLayout(testRow);
    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("result"));
    m_result->setWordWrap(true);
    // Lets the user copy the reason of a failed test.
    m_result->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for a reason over two lines, so the fields above keep their place when one comes.
    m_result->setMinimumHeight(2 * m_result->fontMetrics().lineSpacing());
    layout->addWidget(m_result);
    layout->addStretch(1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CMqttDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Connected after the stored state was ticked above. Earlier, setChecked would run TlsToggled,
    // which could replace a stored port that happens to be the other mode's usual one.
    connect(m_tls, &QCheckBox::toggled, this, &CMqttDlg::TlsToggled);
    connect(m_caBrowse, &QPushButton::clicked, this, &CMqttDlg::BrowseCaFile);
    connect(m_test, &QPushButton::clicked, this, &CMqttDlg::TestConnection);
    // TlsToggled has not run for the stored state, so the CA file row gets its first enabled state
    // here.
    m_caFile->setEnabled(settings.tls);
    m_caBrowse->setEnabled(settings.tls);
}

// Needs m_form. The dialog is the parent of the field and so owns it; the returned pointer is only
// for access.
QLineEdit* CMqttDlg::AddLine(const QString& label, const QString& value, const QString& name)
{
    auto* field = new QLineEdit(value, this);
    field->setObjectName(name);
    m_form->addRow(label, field);
    return field;
}

MqttSettings CMqttDlg::Settings() const
{
    MqttSettings settings;
    settings.enabled = m_enabled->isChecked();
    settings.host = m_host->text().trimmed();
    // " 1234 " reads as 1234 and "12a" as 0. The range is not looked at here, so 70000 comes
    // through as it is.
    bool number = false;
    const int port = m_port->text().trimmed().toInt(&number);
    settings.port = number ? port : 0;
    settings.tls = m_tls->isChecked();
    settings.caFile = m_caFile->text().trimmed();
    settings.user = m_user->text().trimmed();
    settings.prefix = m_prefix->text().trimmed();
    settings.station = m_station->text().trimmed();
    settings.discovery = m_discovery->isChecked();
    return settings;
}

// Without a user there is no login, so text left in the password field is not handed out. Unlike
// the other fields the password is not trimmed, since spaces at its ends may belong to it.
QString CMqttDlg::Password() const
{
    return m_user->text().trimmed().isEmpty() ? QString() : m_password->text();
}

QString CMqttDlg::ResultText() const
{
    return m_result->text();
}

// The port follows TLS while it is the other one's usual port.
void CMqttDlg::TlsToggled(bool tls)
{
    // `tls` is the new state, so ticking the box looks for the plain port and unticking it for the
    // TLS one. A port that is neither stays through any number of toggles.
    const QString from = QString::number(tls ? MqttSettings::kPlainPort : MqttSettings::kTlsPort);
    if (m_port->text().trimmed() == from) {
        m_port->setText(QString::number(tls ? MqttSettings::kTlsPort : MqttSettings::kPlainPort));
    }
    m_caFile->setEnabled(tls);
    m_caBrowse->setEnabled(tls);
}

void CMqttDlg::BrowseCaFile()
{
    const QString path =
        QFileDialog::getOpenFileName(this, QStringLiteral("CA file"), m_caFile->text(),
                                     QStringLiteral("PEM files (*.pem *.crt);;All (*)"));
    // The path is empty when the user cancels, and the file named before then stays.
    if (!path.isEmpty()) {
        m_caFile->setText(path);
    }
}

void CMqttDlg::TestConnection()
{
    MqttSettings settings = Settings();
    // A test needs a broker, not yet a station.
    settings.enabled = false;
    // Asked before Check, so that an empty host gets its own message and the focus.
    if (settings.host.isEmpty()) {
        ShowResult(QStringLiteral("Give the broker's host name or address."), false);
        m_host->setFocus();
        return;
    }
    if (!Check(settings)) {
        return;
    }
    // Passed as good only to keep the text out of the error colour; nothing is known yet.
    ShowResult(QStringLiteral("Connecting to %1…").arg(MqttBrokerName(settings)), true);
    // Keeps the button from starting a second test while the tester waits for the broker.
    m_test->setEnabled(false);
    std::string outcome;
    const bool connected = m_tester(settings, Password(), outcome);
    m_test->setEnabled(true);
    const QString text = QString::fromStdString(outcome);
    ShowResult(connected ? QStringLiteral("The test succeeded: %1.").arg(text)
                         : QStringLiteral("The test failed: %1.").arg(text),
               connected);
}

// Shared by OK and the test. An empty problem text means that the settings can be used.
bool CMqttDlg::Check(const MqttSettings& settings)
{
    using Field = MqttSettingsProblem::Field;
    const MqttSettingsProblem problem = CheckMqttSettings(settings);
    if (problem.text.isEmpty()) {
        return true;
    }
    ShowResult(problem.text, false);
    // Host is the fallback for a problem with none of the fields named here.
    QLineEdit* field = problem.field == Field::Port      ? m_port
                       : problem.field == Field::Station ? m_station
                       : problem.field == Field::Prefix  ? m_prefix
                       : problem.field == Field::User    ? m_user
                                                         : m_host;
    field->setFocus();
    // With the whole value selected, typing replaces it.
    field->selectAll();
    return false;
}

void CMqttDlg::ShowResult(const QString& text, bool good)
{
    // The empty style sheet takes back the red that an earlier failure may have left.
    m_result->setStyleSheet(good ? QString() : QStringLiteral("color: #b00020;"));
    m_result->setText(text);
}

// Without the call to the base class the dialog stays open, with the refused field focused. The
// settings are checked with the real state of the enabled box here, while the test clears it.
void CMqttDlg::accept()
{
    if (Check(Settings())) {
        QDialog::accept();
    }
}

}  // namespace quorvant
