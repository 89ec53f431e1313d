// Entry point of every test program that needs a Qt application object. Whatever the tests
// store goes to a private temporary directory, never to the user's own configuration, and the
// user's keyring is out of reach unless a wrapper started a private one.
#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

void IsolateUserDirectories(const QString& root)
{
    for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
        qputenv(variable, root.toUtf8());
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, root);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, root);
}

// A test program that may talk to a keyring is run by a wrapper that starts a private session
// bus and keyring and sets QUORVANT_PRIVATE_KEYRING. Any other test program gets a bus address
// that leads nowhere, so a developer's real keyring is never written.
void IsolateSessionBus()
{
    if (qEnvironmentVariableIsSet("QUORVANT_PRIVATE_KEYRING")) {
        return;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quorvant-test-bus");
}

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    QTemporaryDir userRoot;
    if (!userRoot.isValid()) {
        return EXIT_FAILURE;
    }
    IsolateUserDirectories(userRoot.path());
    IsolateSessionBus();
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
