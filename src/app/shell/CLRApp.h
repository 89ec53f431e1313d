#pragma once

#include <QString>
#include <QStringList>

namespace quorvant {

// What the command line asks for.
struct AppOptions {
    bool demo = false;
    QString logFile;      // a .leq to show at start-up; empty when none or missing
    QString missingFile;  // a named file that does not exist
};

AppOptions ParseAppOptions(const QStringList& arguments);

// Starts the desktop program: the frame, the view, the optional demo device. Returns the exit
// status of the event loop.
int RunApplication(const AppOptions& options);

}  // namespace quorvant
