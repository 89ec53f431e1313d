// The "Remote View…" dialog: the address shown and encoded as a QR code, and the new-token button.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <algorithm>

#include <gtest/gtest.h>

#include "app/dialogs/CRemoteViewDlg.h"
#include "app/services/LocalAddress.h"
#include "app/services/QrCodeImage.h"

namespace quorvant {
namespace {

// Compares the whole button text and returns the first match among all descendants, or nullptr
// when none fits. Callers must check for nullptr before they click.
QPushButton* ButtonNamed(QWidget& parent, const QString& text)
{
    for (QPushButton* button : parent.findChildren<QPushButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    return nullptr;
}

TEST(RemoteViewDialog, ShowsThePageAddressWithTheTokenAndANewTokenReplacesIt)
{
    RemoteViewSettings settings;
    const QString token = QStringLiteral("0123456789abcdef0123456789abcdef");
    CRemoteViewDlg dialog(settings, token);
    EXPECT_FALSE(dialog.Settings().enabled);
    EXPECT_EQ(dialog.Settings().address, QStringLiteral("127.0.0.1"));
    // Nothing was set in the settings, so loopback, port 8480 and plain http are the defaults.
    EXPECT_EQ(dialog.PageUrl(), QStringLiteral("http://127.0.0.1:8480/?token=") + token);

    QPushButton* newToken = ButtonNamed(dialog, QStringLiteral("New Token"));
    ASSERT_NE(newToken, nullptr);
    QTest::mouseClick(newToken, Qt::LeftButton);
    EXPECT_NE(dialog.Token(), token);
    // The new token has the same length as the old one, 32 characters, so the size check alone
    // would not show the replacement. The inequality above does that.
    EXPECT_EQ(dialog.Token().size(), 32);
    EXPECT_TRUE(dialog.PageUrl().endsWith(dialog.Token()));
}

TEST(RemoteViewDialog, AddressesThatServeTheNetworkShowAReachableHostAndTlsShowsHttps)
{
    RemoteViewSettings settings;
    settings.address = QStringLiteral("0.0.0.0");
    settings.port = 9000;
    settings.certificateFile = QStringLiteral("/etc/cert.pem");
    settings.keyFile = QStringLiteral("/etc/key.pem");
    CRemoteViewDlg dialog(settings, QStringLiteral("0123456789abcdef"));
    const QString url = dialog.PageUrl();
    EXPECT_TRUE(url.startsWith(QStringLiteral("https://"))) << url.toStdString();
    EXPECT_FALSE(url.contains(QStringLiteral("0.0.0.0"))) << url.toStdString();
    EXPECT_TRUE(url.contains(QStringLiteral(":9000/?token=0123456789abcdef")));
}

TEST(RemoteViewDialog, OnlyAddressesTheNetworkReachesAreOfferedForAPhone)
{
    const QList<QHostAddress> found = {
        QHostAddress(QStringLiteral("127.0.0.1")),    QHostAddress(QStringLiteral("169.254.3.4")),
        QHostAddress(QStringLiteral("192.168.1.20")), QHostAddress(QStringLiteral("fe80::1")),
        QHostAddress(QStringLiteral("192.168.1.20")), QHostAddress(QStringLiteral("10.0.0.5"))};
    EXPECT_EQ(ReachableFromTheNetwork(found),
              (QList<QHostAddress>{QHostAddress(QStringLiteral("192.168.1.20")),
                                   QHostAddress(QStringLiteral("10.0.0.5"))}));
    EXPECT_TRUE(ReachableFromTheNetwork({QHostAddress(QStringLiteral("127.0.0.1"))}).isEmpty());
}

TEST(RemoteViewDialog, APhoneIsOfferedTheNetworkAddressesAndLoopbackOnlyWhenThereIsNoOther)
{
    const QString token = QStringLiteral("0123456789abcdef");
    const QList<QHostAddress> lan = {QHostAddress(QStringLiteral("192.168.1.20")),
                                     QHostAddress(QStringLiteral("10.0.0.5"))};
    // Uses port 8480 because the cases below leave the port at its default.
    const auto url = [&token](const char* host) {
        return QStringLiteral("http://%1:8480/?token=").arg(QLatin1String(host)) + token;
    };
    const struct {
        const char* bound;
        QList<QHostAddress> lan;
        QStringList urls;
    } cases[] = {
        {"0.0.0.0", lan, {url("192.168.1.20"), url("10.0.0.5")}},
        {"0.0.0.0", {}, {url("127.0.0.1")}},
        {"10.0.0.5", lan, {url("10.0.0.5")}},
        // Listening on this computer only, a phone cannot reach it: no address for one.
        {"127.0.0.1", lan, {}},
        {"127.0.0.1", {}, {url("127.0.0.1")}},
    };
    for (const auto& c : cases) {
        RemoteViewSettings settings;
        settings.address = QLatin1String(c.bound);
        // The third argument supplies the network addresses, so the expected results do not depend
        // on the computer running the test.
        CRemoteViewDlg dialog(settings, token, c.lan);
        EXPECT_EQ(dialog.NetworkUrls(), c.urls) << c.bound << " " << c.lan.size();
        const QList<QLabel*> label = dialog.findChildren<QLabel*>();
        // The label is found by its content, the "://" of an address, so the test does not rely on
        // an object name or on the layout.
        const auto shown = std::find_if(label.begin(), label.end(), [](QLabel* l) {
            return l->text().contains(QStringLiteral("://"));
        });
        ASSERT_NE(shown, label.end());
        const QString text = (*shown)->text();
        // The phrase must appear exactly when there is an address to offer, so the case without
        // one also checks that it is absent.
        EXPECT_EQ(text.contains(QStringLiteral("phone or another computer:")), !c.urls.isEmpty())
            << text.toStdString();
        for (const QString& offered : c.urls) {
            EXPECT_TRUE(text.contains(offered)) << text.toStdString();
        }
        // The list offers the network addresses to listen on.
        auto* list = dialog.findChild<QComboBox*>();
        ASSERT_NE(list, nullptr);
        for (const QHostAddress& address : c.lan) {
            // findText returns -1 for a missing entry, so any index from 0 up means the address is
            // listed.
            EXPECT_GE(list->findText(address.toString()), 0);
        }
        // Filling the list must not change the address the dialog was opened with, even when that
        // address is not among the network ones.
        EXPECT_EQ(dialog.Settings().address, QLatin1String(c.bound));
    }
}

// On this very computer: listening everywhere offers one of its network addresses, not the
// loopback address its host name may resolve to.
TEST(RemoteViewDialog, ListeningEverywhereOffersThisComputersNetworkAddress)
{
    RemoteViewSettings settings;
    settings.address = QStringLiteral("0.0.0.0");
    CRemoteViewDlg dialog(settings, QStringLiteral("0123456789abcdef"));
    const QList<QHostAddress> lan = LanAddresses();
    const QString host = QUrl(dialog.PageUrl()).host();
    // A computer without a network is a valid place to run this, and loopback is then the expected
    // host.
    if (lan.isEmpty()) {
        EXPECT_EQ(host, QStringLiteral("127.0.0.1"));
    } else {
        EXPECT_TRUE(lan.contains(QHostAddress(host))) << host.toStdString();
    }
}

TEST(RemoteViewDialog, QrCodeHasItsQuietZoneAndFinderPatterns)
{
    const int module = 4;
    const QImage code = QrCodeImage(
        QStringLiteral("http://192.168.1.20:8480/?token=0123456789abcdef0123456789abcdef"), module);
    ASSERT_FALSE(code.isNull());
    const int side = code.width();
    EXPECT_EQ(side, code.height());
    EXPECT_EQ(side % module, 0);
    const auto dark = [&](int moduleX, int moduleY) {
        // Samples one pixel inside the module, away from its top and left edges. With 4 pixels to
        // a module, module (4, 4) is read at pixel (17, 17).
        return qGray(code.pixel(moduleX * module + 1, moduleY * module + 1)) < 128;
    };
    const int modules = side / module;
    EXPECT_FALSE(dark(0, 0));  // quiet zone
    EXPECT_FALSE(dark(3, 3));
    // The three finder patterns start right inside the quiet zone.
    EXPECT_TRUE(dark(4, 4));
    // The quiet zone takes the last four modules, modules - 4 to modules - 1, so modules - 5 is
    // the outermost column of the code itself. A QR code has no finder in its bottom right corner,
    // so that corner is not checked.
    EXPECT_TRUE(dark(modules - 5, 4));
    EXPECT_TRUE(dark(4, modules - 5));
    // Each finder is a dark ring, a light ring and a dark 3 x 3 centre.
    EXPECT_FALSE(dark(5, 5));
    EXPECT_TRUE(dark(6, 6));
    // Mirrors the checks above for the top right finder, counting inwards from its outer column:
    // modules - 5 is the dark ring, modules - 6 the light ring and modules - 7 the edge of the
    // centre.
    EXPECT_FALSE(dark(modules - 6, 5));
    EXPECT_TRUE(dark(modules - 7, 6));
}

}  // namespace
}  // namespace quorvant
