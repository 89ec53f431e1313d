#pragma once

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "device/DeviceInfo.h"
#include "device/DeviceLinkSettings.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace quorvant {

class IMessageSink;

// The values the device setup edits.
struct DeviceChoice {
    std::uint32_t address = 0;  // IPv4, most significant byte first; 0 = none
    std::uint32_t serial = 0;
    unsigned readingRateMs = 250;
};

// "Norvex Device": finds the device at an address (with its port and community), shows what it
// says about itself, lets the user rename it, and chooses the reading rate. Sessions are opened
// only for each button and run off the user-interface thread, so the program keeps painting while
// an address does not answer.
class CNorvexDeviceDlg : public QDialog {
    Q_OBJECT

public:
    CNorvexDeviceDlg(const DeviceChoice& choice, bool identityLocked, double logInterval,
                     DeviceLinkSettings link, IMessageSink& messages, QWidget* parent = nullptr);

    const DeviceChoice& Choice() const { return m_choice; }
    // The port and community the chosen device answered with.
    const DeviceLinkSettings& ChosenLink() const { return m_chosenLink; }
    QComboBox* RateList() const { return m_rates; }
    QPushButton* OkButton() const { return m_ok; }
    QLineEdit* AddressField() const { return m_address; }
    QSpinBox* PortField() const { return m_port; }
    QLineEdit* CommunityField() const { return m_community; }

    void GetInfo();
    void Submit();
    void accept() override;

    // "192.168.1.20" <-> 0xc0a80114; 0 for text that is no full IPv4 address.
    static std::uint32_t ParseAddress(const QString& text);
    static QString AddressText(std::uint32_t address);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Outcome {
        bool opened = false;
        bool readOk = false;
        bool writeFailed = false;
        DeviceInfo info;
        std::vector<std::string> errors;
        bool superseded = false;  // another query began while this one waited
    };

    void BuildLayout();
    void FillRates(double logInterval);
    void ResetInfoFields();
    void OnAddressEdited();
    void UpdateOkButton();
    DeviceLinkSettings LinkInFields() const;
    Outcome Query(std::uint32_t address, DeviceLinkSettings link, const std::string* name,
                  const std::string* location);
    void ShowOutcome(std::uint32_t address, const DeviceLinkSettings& link, const Outcome& outcome);
    void ShowErrors(const Outcome& outcome);

    DeviceChoice m_choice;
    bool m_identityLocked;
    DeviceLinkSettings m_chosenLink;
    IMessageSink& m_messages;
    bool m_firstShow = true;
    // Counts the queries begun: while one waits for the device, timers still run and may begin
    // another (the first Get Info is queued at show); only the latest one's answer is shown.
    std::uint64_t m_queries = 0;
    QComboBox* m_rates;
    QLineEdit* m_address;
    QSpinBox* m_port;
    QLineEdit* m_community;
    QLineEdit* m_description;
    QLineEdit* m_serial;
    QLineEdit* m_frequencyData;
    QLineEdit* m_name;
    QLineEdit* m_location;
    QPushButton* m_getInfo;
    QPushButton* m_submit;
    QPushButton* m_ok;
};

}  // namespace quorvant
