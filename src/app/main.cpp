#include <QApplication>

#include <cstdio>

#include "app/shell/AppHelp.h"
#include "app/shell/CLRApp.h"
#include "core/ProgramVersion.h"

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
    QApplication::setDesktopFileName(QStringLiteral("quorvant"));
    return quorvant::RunApplication(quorvant::ParseAppOptions(QApplication::arguments()));
}
