/*
 * Edits where a page is served and shows the URL that results, as text and as a QR code. The
 * widgets hold the state: Settings reads them back, while the token lives in m_token, which
 * NewToken replaces. Changes to the address, port, certificate or enabled box run UpdateAddress,
 * which takes the list from NetworkUrls and picks one of three messages. OK goes through accept,
 * which refuses an address that does not parse or half a TLS pair and keeps the dialog open.
 */
#include "app/dialogs/CRemoteViewDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/services/LocalAddress.h"
#include "app/services/QrCodeImage.h"
#include "remote/AccessToken.h"

namespace quorvant {

namespace {

constexpr int kQrModulePixels = 4;
// Wide enough for the whole token and the address on one line each.
constexpr int kMinimumWidth = 560;

// Both an entry of the address list and the host NetworkUrls falls back to when the computer has
// no network address.
const QString kLoopback = QStringLiteral("127.0.0.1");

bool ListensEverywhere(const QHostAddress& host)
{
    return host == QHostAddress(QHostAddress::AnyIPv4) || host == QHostAddress(QHostAddress::Any) ||
           host == QHostAddress(QHostAddress::AnyIPv6);
}

QString HostInUrl(const QString& address)
{
    return QHostAddress(address).protocol() == QAbstractSocket::IPv6Protocol
               ? QLatin1Char('[') + address + QLatin1Char(']')
               : address;
}

}  // namespace

// Delegates with the addresses LanAddresses returns; the other constructor takes the list from its
// caller, which makes the offered URLs independent of the machine.
CRemoteViewDlg::CRemoteViewDlg(const RemoteViewSettings& settings, const QString& token,
                               QWidget* parent)
    : CRemoteViewDlg(settings, token, LanAddresses(), parent)
{
}

CRemoteViewDlg::CRemoteViewDlg(const RemoteViewSettings& settings, const QString& token,
                               QList<QHostAddress> lanAddresses, QWidget* parent)
    : QDialog(parent), m_token(token), m_lanAddresses(std::move(lanAddresses))
{
    setWindowTitle(QStringLiteral("Remote View"));
    setMinimumWidth(kMinimumWidth);
    auto* layout = new QVBoxLayout(this);
    m_enabled = new QCheckBox(
        QStringLiteral("Show the live levels in web browsers on the network (read only)"), this);
    m_enabled->setChecked(settings.enabled);
    layout->addWidget(m_enabled);

    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    grid->addWidget(new QLabel(QStringLiteral("Address:"), this), 0, 0);
    m_address = new QComboBox(this);
    // Editable, so that an address missing from the list can be typed; NoInsert keeps Enter from
    // adding the typed text as a new entry.
    m_address->setEditable(true);
    m_address->setInsertPolicy(QComboBox::NoInsert);
    for (const QHostAddress& lan : m_lanAddresses) {
        m_address->addItem(lan.toString());
    }
    m_address->addItem(QStringLiteral("0.0.0.0"));
    m_address->addItem(kLoopback);
    // Set after the entries are added, because the first entry added to an empty combo box becomes
    // current and would overwrite the text.
    m_address->setEditText(settings.address);
    m_address->setToolTip(QStringLiteral(
        "127.0.0.1 serves this computer only; 0.0.0.0 or this computer's network address "
        "serves the local network."));
    grid->addWidget(m_address, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Port:"), this), 1, 0);
    m_port = new QSpinBox(this);
    // Port 0 is left out: it asks the system to pick a port, and the URL shown here could not name
    // that one.
    m_port->setRange(1, 65535);
    m_port->setValue(settings.port);
    grid->addWidget(m_port, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Access token:"), this), 2, 0);
    auto* tokenRow = new QHBoxLayout;
    m_tokenField = new QLineEdit(m_token, this);
    m_tokenField->setReadOnly(true);
    auto* newToken = new QPushButton(QStringLiteral("New Token"), this);
    newToken->setToolTip(QStringLiteral("Pages opened with the old token lose their access."));
    tokenRow->addWidget(m_tokenField, 1);
    tokenRow->addWidget(newToken);
    grid->addLayout(tokenRow, 2, 1);
    m_certificate =
        AddFileField(grid, 3, QStringLiteral("TLS certificate:"), settings.certificateFile);
    m_key = AddFileField(grid, 4, QStringLiteral("TLS key:"), settings.keyFile);

    m_url = new QLabel(this);
    m_url->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_url->setWordWrap(true);
    layout->addWidget(m_url);
    m_qrCode = new QLabel(this);
    m_qrCode->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_qrCode, 1);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRemoteViewDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(newToken, &QPushButton::clicked, this, &CRemoteViewDlg::NewToken);
    connect(m_address, &QComboBox::editTextChanged, this, &CRemoteViewDlg::UpdateAddress);
    connect(m_port, &QSpinBox::valueChanged, this, &CRemoteViewDlg::UpdateAddress);
    // The key field has no such connection, because UrlFor derives http or https from the
    // certificate field alone.
    connect(m_certificate, &QLineEdit::textChanged, this, &CRemoteViewDlg::UpdateAddress);
    connect(m_enabled, &QCheckBox::toggled, this, &CRemoteViewDlg::UpdateAddress);
    // The fields were filled before their signals were connected, so this call gives the URL and
    // the QR code their first content.
    UpdateAddress();
}

// Adds one row with a label, an editable path and a Browse button, and returns the path field for
// the caller to keep. An empty field stands for no file.
QLineEdit* CRemoteViewDlg::AddFileField(QGridLayout* grid, int row, const QString& label,
                                        const QString& value)
{
    grid->addWidget(new QLabel(label, this), row, 0);
    auto* line = new QHBoxLayout;
    auto* field = new QLineEdit(value, this);
    field->setPlaceholderText(QStringLiteral("none (plain HTTP)"));
    auto* browse = new QPushButton(QStringLiteral("Browse..."), this);
    line->addWidget(field, 1);
    line->addWidget(browse);
    grid->addLayout(line, row, 1);
    // The field and label are captured by value because both are gone from scope when the button
    // is pressed. Setting the text raises textChanged, so a certificate chosen here also refreshes
    // the URL.
    connect(browse, &QPushButton::clicked, this, [this, field, label] {
        const QString path = QFileDialog::getOpenFileName(
            this, label, field->text(), QStringLiteral("PEM files (*.pem *.crt *.key);;All (*)"));
        // A cancelled file dialog returns an empty path; the path already in the field then stays.
        if (!path.isEmpty()) {
            field->setText(path);
        }
    });
    return field;
}

// Reads the widgets as they stand, so it gives unchecked values until accept has succeeded. The
// token is not part of the result; the caller takes it from Token.
RemoteViewSettings CRemoteViewDlg::Settings() const
{
    RemoteViewSettings settings;
    settings.enabled = m_enabled->isChecked();
    settings.address = AddressText();
    settings.port = m_port->value();
    settings.certificateFile = m_certificate->text().trimmed();
    settings.keyFile = m_key->text().trimmed();
    return settings;
}

QString CRemoteViewDlg::AddressText() const
{
    return m_address->currentText().trimmed();
}

QString CRemoteViewDlg::UrlFor(const QString& host) const
{
    const bool tls = !m_certificate->text().trimmed().isEmpty();
    return QStringLiteral("%1://%2:%3/?token=%4")
        .arg(tls ? QStringLiteral("https") : QStringLiteral("http"), HostInUrl(host))
        .arg(m_port->value())
        .arg(m_token);
}

QStringList CRemoteViewDlg::NetworkUrls() const
{
    const QHostAddress bound(AddressText());
    QStringList urls;
    // A wildcard is something to listen on, not an address a browser on another device can open,
    // so the computer's own addresses take its place.
    if (ListensEverywhere(bound)) {
        for (const QHostAddress& lan : m_lanAddresses) {
            urls.append(UrlFor(lan.toString()));
        }
        if (urls.isEmpty()) {
            urls.append(UrlFor(kLoopback));  // nothing else to offer
        }
    } else if (!bound.isLoopback() || m_lanAddresses.isEmpty()) {
        urls.append(UrlFor(AddressText()));
    }
    return urls;
}

// An empty list means the server is bound to loopback, and the bound address itself is then the
// one to open.
QString CRemoteViewDlg::PageUrl() const
{
    const QStringList urls = NetworkUrls();
    return urls.isEmpty() ? UrlFor(AddressText()) : urls.first();
}

// Replaces the dialog's own copy at once, without waiting for OK. The caller has to take Token
// after OK and ignore it after Cancel, or a rejected token would come into use.
void CRemoteViewDlg::NewToken()
{
    m_token = remote::NewAccessToken();
    m_tokenField->setText(m_token);
    UpdateAddress();
}

// Rebuilds the message and the QR code together from one list, so the code matches the first URL
// shown. The text tells apart an address that does not parse, a loopback address while a network
// address exists, and URLs that others can open.
void CRemoteViewDlg::UpdateAddress()
{
    const bool valid = !QHostAddress(AddressText()).isNull();
    const QStringList urls = valid ? NetworkUrls() : QStringList();
    if (!valid) {
        m_url->setText(QStringLiteral("The address must be an IP address."));
    } else if (urls.isEmpty()) {
        // Calling first is allowed here: for a valid address NetworkUrls comes back empty just
        // when m_lanAddresses has an entry.
        m_url->setText(QStringLiteral("This computer only: %1\nFor a phone or another computer, "
                                      "choose a network address of this computer (%2) or 0.0.0.0.")
                           .arg(PageUrl(), m_lanAddresses.first().toString()));
    } else {
        m_url->setText(QStringLiteral("Open on a phone or another computer:\n") +
                       urls.join(QLatin1Char('\n')));
    }
    // No code is made for a loopback page, since a phone that scans it would look for the page on
    // itself. The null image then clears any earlier code.
    const QImage code = urls.isEmpty() ? QImage() : QrCodeImage(urls.first(), kQrModulePixels);
    m_qrCode->setPixmap(code.isNull() ? QPixmap() : QPixmap::fromImage(code));
    // A disabled label draws its pixmap greyed, which shows that the page is switched off while
    // its URL stays readable.
    m_qrCode->setEnabled(m_enabled->isChecked());
}

// Checks the same trimmed values the caller will read from Settings. On a problem it returns
// before QDialog::accept, so the dialog stays open with the input intact.
void CRemoteViewDlg::accept()
{
    const RemoteViewSettings settings = Settings();
    QString problem;
    if (QHostAddress(settings.address).isNull()) {
        problem = QStringLiteral("The address must be an IP address, such as 127.0.0.1.");
    } else if (settings.certificateFile.isEmpty() != settings.keyFile.isEmpty()) {
        problem = QStringLiteral("TLS needs both a certificate file and a key file.");
    }
    if (!problem.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), problem);
        return;
    }
    QDialog::accept();
}

}  // namespace quorvant
