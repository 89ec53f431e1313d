/*
 * Answers the command line's help and version options as plain text, and works out where the Help
 * command leads. HelpLocation prefers the configured address and falls back to the guide that
 * InstalledUserGuide finds relative to the program's directory.
 */
#include "app/shell/AppHelp.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

#include "app/shell/AboutText.h"
#include "core/ProgramVersion.h"

namespace quorvant {

namespace {

// Written with fputs, not as a format string, so a percent sign needs no doubling here.
constexpr const char* kHelpText =
    "Usage: quorvant [OPTION]... [FILE.leq]\n"
    "Continuous sound-level monitoring with a networked sound-level meter: live levels and\n"
    "running Leq values, .leq level logs, graphs, printed and exported reports, e-mail status\n"
    "and microphone calibration.\n"
    "\n"
    "FILE.leq is a level log to show at start-up.\n"
    "\n"
    "Options:\n"
    "  --demo         run on a simulated device on a loopback port (nothing about it is saved)\n"
    "  -h, --help     show this help and exit\n"
    "  -V, --version  show the version and the libraries' versions, and exit\n"
    "\n"
    "Exit status:\n"
    "  0  the window was closed normally\n"
    "  2  --demo: the simulated device did not start\n";

bool IsOption(const char* argument, const char* shortName, const char* longName)
{
    return std::strcmp(argument, shortName) == 0 || std::strcmp(argument, longName) == 0;
}

}  // namespace

bool AnswerInformationalOption(int argc, char** argv, std::FILE* out)
{
    // Starts at 1 to skip the program's name. The first match in argument order decides: "-V
    // --help" prints the version. Other arguments are passed over without a message, and a match
    // counts even after a file name.
    for (int i = 1; i < argc; ++i) {
        if (IsOption(argv[i], "-h", "--help")) {
            std::fputs(kHelpText, out);
            return true;
        }
        if (IsOption(argv[i], "-V", "--version")) {
            // The temporary QByteArray lives until the whole call ends, so its constData() pointer
            // is valid while fprintf reads it.
            std::fprintf(out, "quorvant (Quorvant) %s\nCopyright (C) 2026 Velmark.\n%s\n",
                         ProgramVersion(), LibraryVersionsText().toUtf8().constData());
            return true;
        }
    }
    return false;
}

QString InstalledUserGuide(const QString& programDirectory)
{
    const QDir bin(programDirectory);
    // Installed tree first; then a build tree, where the guide is built into build/docs.
    for (const QString& relative : {QStringLiteral("../share/doc/quorvant/user-guide.html"),
                                    QStringLiteral("../../docs/user-guide.html")}) {
        // From /usr/bin the first candidate is /usr/share/doc/quorvant/user-guide.html. isFile()
        // turns down a directory of that name.
        const QFileInfo guide(bin.filePath(relative));
        if (guide.isFile()) {
            // Resolves the ".." parts and symbolic links, giving an absolute path fit for a file
            // address.
            return guide.canonicalFilePath();
        }
    }
    return {};
}

QUrl HelpLocation(const QString& configuredAddress, const QString& programDirectory)
{
    // An address of nothing but spaces counts as not set.
    const QString address = configuredAddress.trimmed();
    if (!address.isEmpty()) {
        // Accepts what a user would type, such as an address without its scheme, which Qt then
        // supplies.
        return QUrl::fromUserInput(address);
    }
    const QString guide = InstalledUserGuide(programDirectory);
    return guide.isEmpty() ? QUrl() : QUrl::fromLocalFile(guide);
}

}  // namespace quorvant
