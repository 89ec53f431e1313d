/*
 * Lets the user pick a device by address, port and community, see what it reports, rename it and
 * choose the reading rate. Get Info and Submit take address and link from the fields, run one
 * session in Query and pass its Outcome to ShowOutcome, which puts the answer on screen. Editing
 * the address, port or community, or a failed exchange, sets m_choice.address to 0, and a device
 * that answers sets it again. accept() closes the dialog only while that address is not 0;
 * otherwise it asks the device first.
 */
#include "app/dialogs/CNorvexDeviceDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/dialogs/DialogLayout.h"
#include "app/dialogs/ReadingRates.h"
#include "app/services/LocalAddress.h"
#include "app/services/RunOffThread.h"
#include "core/IMessageSink.h"
#include "device/CNorvexKestrel.h"

namespace quorvant {
namespace {

const char* const kNotFound =
    "Could not find a Norvex device on the selected IP Address.\n\nPlease, re-enter a valid "
    "IP-address.";
const char* const kUpdateFailed = "Failed to update the Norvex device!";
// Counted in QString characters; it limits both the input fields and the text taken from them in
// Submit.
constexpr int kIdentityLength = 255;

// Shows the wait cursor for as long as it lives.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. A copy would
    // restore twice, hence the deleted copy operations.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

CNorvexDeviceDlg::CNorvexDeviceDlg(const DeviceChoice& choice, bool identityLocked,
                                   double logInterval, DeviceLinkSettings link,
                                   IMessageSink& messages, QWidget* parent)
    : QDialog(parent),
      m_choice(choice),
      m_identityLocked(identityLocked),
      m_chosenLink(link),
      m_messages(messages)
{
    setWindowTitle(QStringLiteral("Norvex Device"));
    BuildLayout();
    FillRates(logInterval);
    {
        // setValue emits valueChanged, which would run OnAddressEdited while the dialog is still
        // being filled. The line edits below need no blocker, because setText does not emit
        // textEdited.
        const QSignalBlocker quiet(m_port);
        m_port->setValue(link.port);
    }
    m_community->setText(QString::fromStdString(link.community));
    m_address->setText(AddressText(OfferedDeviceAddress(choice.address, ProgramLocalAddress())));
    m_choice.address = 0;  // only an answering device makes the address the dialog's
    ResetInfoFields();
    UpdateOkButton();
}

void CNorvexDeviceDlg::BuildLayout()
{
    m_rates = new QComboBox;
    m_address = new QLineEdit;
    // One number from 0 to 255 without leading zeros: the branches cover 250-255, 200-249, 100-199
    // and 0-99. The validator takes one to four of them and a trailing dot, so a half-typed
    // "192.168." passes here; ParseAddress is what demands a full address.
    const QString octet = QStringLiteral("(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])");
    m_address->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("^%1(\\.%1){0,3}\\.?$").arg(octet)), m_address));
    m_port = new QSpinBox;
    m_port->setRange(1, 65535);
    // An access word: typed like a password and never shown.
    m_community = new QLineEdit;
    m_community->setEchoMode(QLineEdit::Password);
    m_community->setMaxLength(static_cast<int>(kLongestCommunity));
    m_getInfo = new QPushButton(QStringLiteral("&Get Info"));
    // Enter in a field asks the device instead of closing the dialog.
    m_getInfo->setDefault(true);
    m_description = MakeReadOnlyField();
    m_serial = MakeReadOnlyField();
    m_frequencyData = MakeReadOnlyField();
    m_name = new QLineEdit;
    m_name->setMaxLength(kIdentityLength);
    m_location = new QLineEdit;
    m_location->setMaxLength(kIdentityLength);
    m_submit = new QPushButton(QStringLiteral("&Submit"));

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Reading Rate"), m_rates);
    auto* addressRow = new QHBoxLayout;
    addressRow->addWidget(m_address, 1);
    addressRow->addWidget(m_getInfo);
    form->addRow(QStringLiteral("IP Address"), addressRow);
    form->addRow(QStringLiteral("Device Port"), m_port);
    form->addRow(QStringLiteral("Device Community"), m_community);
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(QStringLiteral("Serial No"), m_serial);
    form->addRow(QStringLiteral("Freq. Data"), m_frequencyData);
    form->addRow(QStringLiteral("Name"), m_name);
    form->addRow(QStringLiteral("Location"), m_location);
    form->addRow(QString(), m_submit);

    auto* buttons = new QDialogButtonBox;
    m_ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    // As an auto-default button OK would take over Enter while it has the focus.
    m_ok->setAutoDefault(false);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    connect(m_getInfo, &QPushButton::clicked, this, &CNorvexDeviceDlg::GetInfo);
    connect(m_submit, &QPushButton::clicked, this, &CNorvexDeviceDlg::Submit);
    // Another port or community may reach another device, as another address does.
    connect(m_address, &QLineEdit::textEdited, this, &CNorvexDeviceDlg::OnAddressEdited);
    connect(m_port, &QSpinBox::valueChanged, this, &CNorvexDeviceDlg::OnAddressEdited);
    connect(m_community, &QLineEdit::textEdited, this, &CNorvexDeviceDlg::OnAddressEdited);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNorvexDeviceDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNorvexDeviceDlg::reject);
    connect(m_rates, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The index is -1 when nothing is selected, and there is no rate to take then.
        if (index >= 0) {
            m_choice.readingRateMs = m_rates->itemData(index).toUInt();
        }
    });
}

void CNorvexDeviceDlg::FillRates(double logInterval)
{
    const auto rates = OfferedReadingRates(logInterval);
    const QSignalBlocker quiet(m_rates);  // the stored rate decides, not the first entry added
    for (const ReadingRateEntry& rate : rates) {
        m_rates->addItem(rate.text, rate.milliseconds);
    }
    // Used below without a range check, so it has to be a valid index into `rates`.
    const int chosen = ChosenRateIndex(rates, m_choice.readingRateMs);
    m_rates->setCurrentIndex(chosen);
    // The blocked signal did not reach the handler that stores the rate, so it is stored here. A
    // stored rate that is not offered is thereby replaced by the one selected.
    m_choice.readingRateMs = rates[chosen].milliseconds;
}

std::uint32_t CNorvexDeviceDlg::ParseAddress(const QString& text)
{
    // Three dots are required because QHostAddress also takes shorter forms such as "10.1".
    if (text.count(u'.') != 3) {
        return 0;
    }
    QHostAddress address;
    // IPv6 text can end in a dotted IPv4 part and so have three dots too; the protocol test turns
    // it away.
    if (!address.setAddress(text) || address.protocol() != QAbstractSocket::IPv4Protocol) {
        return 0;
    }
    return address.toIPv4Address();
}

QString CNorvexDeviceDlg::AddressText(std::uint32_t address)
{
    return address == 0 ? QString() : QHostAddress(address).toString();
}

void CNorvexDeviceDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only the first showing asks the device by itself. The call is queued so that showEvent
    // returns before the query begins to wait.
    if (m_firstShow) {
        m_firstShow = false;
        m_getInfo->setFocus();
        QMetaObject::invokeMethod(this, &CNorvexDeviceDlg::GetInfo, Qt::QueuedConnection);
    }
}

// Also disables renaming, which ShowOutcome allows again once a device has answered.
void CNorvexDeviceDlg::ResetInfoFields()
{
    for (QLineEdit* field : {m_description, m_serial, m_frequencyData}) {
        field->setText(QStringLiteral("?"));
    }
    m_name->clear();
    m_location->clear();
    for (QWidget* control : std::initializer_list<QWidget*>{m_name, m_location, m_submit}) {
        control->setEnabled(false);
    }
}

void CNorvexDeviceDlg::UpdateOkButton()
{
    m_ok->setEnabled((ParseAddress(m_address->text()) & 0xffu) != 0);
}

void CNorvexDeviceDlg::OnAddressEdited()
{
    ResetInfoFields();
    // What was confirmed belonged to the old fields, so the next OK queries again instead of
    // closing.
    m_choice.address = 0;
    UpdateOkButton();
}

DeviceLinkSettings CNorvexDeviceDlg::LinkInFields() const
{
    return {m_community->text().toStdString(), static_cast<std::uint16_t>(m_port->value())};
}

// One whole session: open, write the identity if `name` is given, read the information, close.
// `location` is read whenever `name` is not null, so pass both or neither.
CNorvexDeviceDlg::Outcome CNorvexDeviceDlg::Query(std::uint32_t address, DeviceLinkSettings link,
                                                  const std::string* name,
                                                  const std::string* location)
{
    Outcome outcome;
    // If a second query starts while the first waits, they hold 1 and 2. The first then finds
    // m_queries at 2 and is marked superseded, while the second still matches.
    const std::uint64_t query = ++m_queries;
    RunOffThread([&] {
        CNorvexKestrel kestrel(link);
        // Errors are only collected on the other thread; ShowErrors hands them to the message sink
        // after RunOffThread has returned.
        kestrel.SetErrorReporter([&](const std::string& text) { outcome.errors.push_back(text); });
        outcome.opened = kestrel.Open(address, kDeviceTimeoutMs, kDeviceRetries, false);
        if (!outcome.opened) {
            return;
        }
        if (name != nullptr) {
            outcome.writeFailed = !kestrel.WriteIdentity(*name, *location);
        }
        // Read even after a failed write, so the fields show what the device really holds.
        outcome.readOk = kestrel.ReadDeviceInfo(outcome.info);
        kestrel.Close();
    });
    outcome.superseded = query != m_queries;
    return outcome;
}

void CNorvexDeviceDlg::ShowErrors(const Outcome& outcome)
{
    for (const std::string& error : outcome.errors) {
        m_messages.ShowError(error);
    }
}

void CNorvexDeviceDlg::ShowOutcome(std::uint32_t address, const DeviceLinkSettings& link,
                                   const Outcome& outcome)
{
    if (outcome.superseded) {
        return;  // a later query has shown its own answer
    }
    if (!outcome.opened) {
        m_choice.address = 0;
        m_ok->setEnabled(false);
        ShowErrors(outcome);
        // Stays quiet for an address that ends in 0 and for missing or incomplete text, so opening
        // the dialog with an empty address field brings no "not found" message.
        if ((address & 0xffu) != 0) {
            m_messages.ShowError(kNotFound);
        }
        return;
    }
    if (outcome.writeFailed) {
        m_messages.ShowError(kUpdateFailed);
    }
    if (!outcome.readOk) {
        m_choice.address = 0;
        return;
    }
    // Address and link are stored together, so that ChosenLink() belongs to the device that
    // answered at this address.
    m_choice.address = address;
    m_chosenLink = link;
    UpdateOkButton();  // an earlier failure disabled it; this device answered
    m_description->setText(QString::fromStdString(outcome.info.systemDescription));
    m_serial->setText(QString::fromStdString(outcome.info.serialNumber));
    m_frequencyData->setText(outcome.info.octaveDataAvailable ? QStringLiteral("Is available")
                                                              : QStringLiteral("Not available"));
    m_name->setText(QString::fromStdString(outcome.info.name));
    m_location->setText(QString::fromStdString(outcome.info.location));
    // toUInt gives 0 for a serial number that is not a plain decimal number.
    m_choice.serial = QString::fromStdString(outcome.info.serialNumber).toUInt();
    for (QWidget* control : std::initializer_list<QWidget*>{m_name, m_location, m_submit}) {
        // With a locked identity the name and location are shown but cannot be edited or
        // submitted.
        control->setEnabled(!m_identityLocked);
    }
}

void CNorvexDeviceDlg::GetInfo()
{
    WaitCursor wait;
    ResetInfoFields();
    const std::uint32_t address = ParseAddress(m_address->text());
    m_choice.address = address;
    const DeviceLinkSettings link = LinkInFields();
    if (address == 0) {
        // A default Outcome counts as not opened, so this takes the failure path without starting
        // a session.
        ShowOutcome(address, link, Outcome{});
        return;
    }
    ShowOutcome(address, link, Query(address, link, nullptr, nullptr));
}

void CNorvexDeviceDlg::Submit()
{
    WaitCursor wait;
    const std::uint32_t address = ParseAddress(m_address->text());
    if (address == 0) {
        m_choice.address = 0;
        m_ok->setEnabled(false);
        m_messages.ShowError(kNotFound);
        return;
    }
    // Taken before ResetInfoFields, which clears both fields; after it, empty texts would be
    // written to the device.
    const std::string name = m_name->text().left(kIdentityLength).toStdString();
    const std::string location = m_location->text().left(kIdentityLength).toStdString();
    const DeviceLinkSettings link = LinkInFields();
    ResetInfoFields();
    ShowOutcome(address, link, Query(address, link, &name, &location));
}

// OK on an address not yet confirmed only asks the device. If it answers, its data is shown and a
// second OK closes the dialog.
void CNorvexDeviceDlg::accept()
{
    if (m_choice.address != 0) {
        QDialog::accept();
    } else {
        GetInfo();
    }
}

}  // namespace quorvant
