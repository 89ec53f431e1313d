#pragma once

#include <QString>
#include <QUrl>

#include <cstdio>

namespace quorvant {

// `quorvant --help` and `quorvant --version`: answered before any window or display is needed.
// Returns true when argv asked for one of them (the text is then written to `out`).
bool AnswerInformationalOption(int argc, char** argv, std::FILE* out);

// The user guide that Help opens when no help address is set: the installed copy
// (<prefix>/share/doc/quorvant/user-guide.html beside <prefix>/bin), or the one built beside
// the program in a build tree. Empty when neither exists.
QString InstalledUserGuide(const QString& programDirectory);

// Where Help goes: the address set under "Help Address" when there is one, else the installed
// user guide as a file address. Empty when neither exists.
QUrl HelpLocation(const QString& configuredAddress, const QString& programDirectory);

}  // namespace quorvant
