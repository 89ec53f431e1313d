#pragma once

#include <QString>

namespace quorvant {

// What the About box and `quorvant --version` say: the release, the licence and the versions of
// the libraries this build runs with (read at run time, so a user's report names what they have).
QString AboutText();

// The libraries line alone: "Qt 6.4.2, Net-SNMP 5.9.3, libcurl 7.88.1".
QString LibraryVersionsText();

}  // namespace quorvant
