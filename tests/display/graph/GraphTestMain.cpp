// Entry point of the graph tests: a GUI application on the offscreen platform (text needs its
// font database, no display is needed), settings in a private temporary directory, local time
// pinned by the report test support.
#include <gtest/gtest.h>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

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
    qputenv("XDG_RUNTIME_DIR", userRoot.path().toUtf8());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, userRoot.path());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
