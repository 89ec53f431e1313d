/*
 * Turns the command line into start-up options and runs the desktop program until its event loop
 * ends. Messages about damaged settings or a missing file come first and do not stop the start.
 * With the demo option a simulated device starts next, and the frame is handed a link made of its
 * address, port and community.
 */
#include "app/shell/CLRApp.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

#include <iostream>
#include <memory>
#include <string>

#include "app/services/CDemoDevice.h"
#include "app/shell/CMainFrame.h"
#include "app/shell/CMainView.h"
#include "app/shell/CTerminationSignal.h"
#include "core/qt/GRegistry.h"

namespace quorvant {

AppOptions ParseAppOptions(const QStringList& arguments)
{
    AppOptions options;
    // Index 0 is the program's own name. The first argument other than --demo fills one of the two
    // file fields and later ones are ignored: of "a.leq b.leq" only a.leq counts.
    for (const QString& argument : arguments.mid(1)) {
        if (argument == QStringLiteral("--demo")) {
            options.demo = true;
        } else if (options.logFile.isEmpty() && options.missingFile.isEmpty()) {
            (QFileInfo::exists(argument) ? options.logFile : options.missingFile) = argument;
        }
    }
    return options;
}

int RunApplication(const AppOptions& options)
{
    // Before any window reads its settings.
    const std::string damagedSettings = GRegistry::SetAsideDamagedStore();
    if (!damagedSettings.empty()) {
        QMessageBox::warning(nullptr, QStringLiteral("Quorvant"),
                             QString::fromStdString(damagedSettings));
    }
    if (!options.missingFile.isEmpty()) {
        QMessageBox::critical(
            nullptr, QStringLiteral("Quorvant"),
            QStringLiteral("The file \"%1\" could not be opened!").arg(options.missingFile));
    }
    // The simulated device starts before any client session of this process.
    std::unique_ptr<CDemoDevice> demo;
    std::unique_ptr<SessionDeviceLink> demoLink;
    if (options.demo) {
        demo = std::make_unique<CDemoDevice>();
        std::string error;
        if (!demo->Start(error)) {
            std::cerr << "quorvant: the simulated device did not start: " << error << '\n';
            return 2;
        }
        demoLink = std::make_unique<SessionDeviceLink>(
            SessionDeviceLink{CDemoDevice::kAddress, demo->Port(), demo->Community()});
    }
    int status = 0;
    {
        // The inner scope destroys the frame before the device and the link it was given. The
        // termination handler refers to the frame, so it is declared after it and goes first.
        CMainFrame frame;
        const CTerminationSignal termination([&frame] { frame.CloseOnTermination(); });
        frame.show();
        frame.Start(options.logFile, demoLink.get());
        status = QApplication::exec();
    }
    return status;
}

}  // namespace quorvant
