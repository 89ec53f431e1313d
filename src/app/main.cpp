#include <QApplication>
#include <QDirIterator>
#include <QIcon>

#include <cstdio>

#include "app/shell/AppHelp.h"
#include "app/shell/CLRApp.h"
#include "core/ProgramVersion.h"

namespace {

// The theme's icon when the program is installed, its own otherwise; every size, so that the
// window manager picks the one that fits.
QIcon WindowIcon()
{
    QIcon own;
    for (QDirIterator size(QStringLiteral(":/icons")); size.hasNext();) {
        own.addFile(size.next());
    }
    return QIcon::fromTheme(QStringLiteral(QUORVANT_APP_ID), own);
}

}  // namespace

int main(int argc, char** argv)
{
    // --help and --version need no display, so they are answered before Qt looks for one.
    if (quorvant::AnswerInformationalOption(argc, argv, stdout)) {
        return 0;
    }
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmark"));
    QApplication::setApplicationName(QStringLiteral("Quorvant"));
    QApplication::setApplicationVersion(QString::fromLatin1(quorvant::ProgramVersion()));
    QApplication::setDesktopFileName(QStringLiteral(QUORVANT_APP_ID));
    QApplication::setWindowIcon(WindowIcon());
    return quorvant::RunApplication(quorvant::ParseAppOptions(QApplication::arguments()));
}
