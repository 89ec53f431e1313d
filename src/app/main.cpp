#include <QApplication>

#include "app/CLRApp.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Velmark"));
    QApplication::setApplicationName(QStringLiteral("Quorvant"));
    return quorvant::RunApplication(quorvant::ParseAppOptions(QApplication::arguments()));
}
