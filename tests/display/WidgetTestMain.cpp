// Entry point of the widget tests: a QApplication on the offscreen platform, with whatever the
// tests store kept in a private temporary directory, never in the user's own configuration, and
// no way to reach the user's keyring.
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QTemporaryDir userRoot;
    if (!userRoot.isValid()) {
        return EXIT_FAILURE;
    }
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        qputenv(variable, userRoot.path().toUtf8());
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userRoot.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, userRoot.path());
    if (!qEnvironmentVariableIsSet("QUORVANT_PRIVATE_KEYRING")) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvant-test-bus");
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
