// The device setup dialog against the simulated device.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "DemoDeviceFixture.h"
#include "RecordingSink.h"
#include "app/dialogs/CNorvexDeviceDlg.h"
#include "app/dialogs/ReadingRates.h"

namespace quorvant {
namespace {

// Checks the device setup dialog and the reading rates it offers. The log interval decides which
// rates are in the list, and RatesOf reduces that list to milliseconds for comparison. The dialog
// tests share one simulated device, reached through DemoLink, and follow an address from GetInfo
// to the choice handed back. OK becomes available only once a device has answered.
std::vector<unsigned> RatesOf(double logInterval)
{
    std::vector<unsigned> rates;
    for (const ReadingRateEntry& entry : OfferedReadingRates(logInterval)) {
        rates.push_back(entry.milliseconds);
    }
    return rates;
}

TEST(ReadingRates, OfferedByHalfTheLogInterval)
{
    EXPECT_EQ(RatesOf(1.0), (std::vector<unsigned>{125, 250, 500}));
    EXPECT_EQ(RatesOf(10.0), (std::vector<unsigned>{125, 250, 500, 1000, 2000, 5000}));
    // Half of 0.2 s is 100 ms, less than the shortest rate, yet 125 is still offered so that the
    // list is not empty.
    EXPECT_EQ(RatesOf(0.2), (std::vector<unsigned>{125}));
    EXPECT_EQ(OfferedReadingRates(10.0)[3].text, QStringLiteral(" 1s"));
    const auto oneSecond = OfferedReadingRates(1.0);
    EXPECT_EQ(ChosenRateIndex(oneSecond, 1000), 1);  // not offered: the second entry
    EXPECT_EQ(ChosenRateIndex(oneSecond, 500), 2);
    // With a single entry there is no second one to fall back on, so the first is chosen.
    EXPECT_EQ(ChosenRateIndex(OfferedReadingRates(0.2), 1000), 0);
}

class DeviceDialog : public test::DemoDeviceFixture {
protected:
    DeviceLinkSettings DemoLink() const
    {
        const SessionDeviceLink link = Link();
        return DeviceLinkSettings{link.community, link.port};
    }
    test::RecordingSink sink;
};

TEST_F(DeviceDialog, RateListFollowsTheLogInterval)
{
    // A rate of 1000 ms is not offered for a 1 s log interval, so the dialog starts on the second
    // entry, 250.
    CNorvexDeviceDlg dialog(DeviceChoice{0, 0, 1000}, false, 1.0, DemoLink(), sink);
    ASSERT_EQ(dialog.RateList()->count(), 3);
    EXPECT_EQ(dialog.RateList()->currentData().toUInt(), 250u);
    EXPECT_EQ(dialog.Choice().readingRateMs, 250u);
    dialog.RateList()->setCurrentIndex(2);
    EXPECT_EQ(dialog.Choice().readingRateMs, 500u);
}

TEST_F(DeviceDialog, AddressEndingInZeroStaysQuietAndKeepsOkDisabled)
{
    CNorvexDeviceDlg dialog(DeviceChoice{0x7f000000, 0, 250}, false, 1.0, DemoLink(), sink);
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
    dialog.accept();  // OK before a device answered runs Get Info instead of closing
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
}

TEST_F(DeviceDialog, AnsweringDeviceFillsTheFieldsAndAllowsOk)
{
    // The serial number goes in as 0, so the 10234 below can only have come from the device.
    CNorvexDeviceDlg dialog(DeviceChoice{CDemoDevice::kAddress, 0, 250}, false, 10.0, DemoLink(),
                            sink);
    dialog.GetInfo();
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_EQ(dialog.Choice().address, CDemoDevice::kAddress);
    EXPECT_EQ(dialog.Choice().serial, 10234u);
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(DeviceDialog, SilentAddressIsReported)
{
    DeviceLinkSettings wrongPort = DemoLink();
    // The sum is an int in C++, so it is cast back to the 16 bits of a port.
    wrongPort.port = static_cast<std::uint16_t>(wrongPort.port + 1);  // nobody answers there
    CNorvexDeviceDlg dialog(DeviceChoice{CDemoDevice::kAddress, 0, 250}, false, 1.0, wrongPort,
                            sink);
    dialog.GetInfo();
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors.back(),
              "Could not find a Norvex device on the selected IP Address.\n\nPlease, re-enter a "
              "valid IP-address.");
    // The dialog was opened with a valid address, but a failed search resets the choice to 0.
    EXPECT_EQ(dialog.Choice().address, 0u);
    EXPECT_FALSE(dialog.OkButton()->isEnabled());
}

TEST(DeviceAddress, TextRoundTrip)
{
    // The first part of the address is the highest byte: 192, 168, 1 and 20 are c0, a8, 01 and 14.
    // An incomplete address gives 0, the same value the dialog reports when no device was found.
    EXPECT_EQ(CNorvexDeviceDlg::ParseAddress(QStringLiteral("192.168.1.20")), 0xc0a80114u);
    EXPECT_EQ(CNorvexDeviceDlg::ParseAddress(QStringLiteral("192.168.1")), 0u);
    EXPECT_EQ(CNorvexDeviceDlg::AddressText(0xc0a80114u), QStringLiteral("192.168.1.20"));
}

}  // namespace
}  // namespace quorvant
