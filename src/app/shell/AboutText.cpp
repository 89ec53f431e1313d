/*
 * Composes the About text from the program's version and the versions of the libraries in use.
 */
#include "app/shell/AboutText.h"

#include <curl/curl.h>
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include "core/ProgramVersion.h"

namespace quorvant {

QString LibraryVersionsText()
{
    const curl_version_info_data* curl = curl_version_info(CURLVERSION_NOW);
    // These calls ask the loaded libraries; macros such as QT_VERSION_STR would name the headers
    // used for the build instead.
    return QStringLiteral("Qt %1, Net-SNMP %2, libcurl %3")
        .arg(QString::fromLatin1(qVersion()), QString::fromLatin1(netsnmp_get_version()),
             QString::fromLatin1(curl != nullptr ? curl->version : "?"));
}

QString AboutText()
{
    // Both values are filled in by one arg() call, so a percent sign inside either is not taken
    // for a placeholder.
    return QStringLiteral(
               "Quorvant %1\n"
               "Continuous sound-level monitoring with a networked sound-level meter.\n\n"
               "Copyright (C) 2026 Velmark. All rights reserved.\n"
               "This program is licensed to you under the Velmark software licence; "
               "it comes with no warranty beyond what that licence grants.\n\n"
               "Built with %2.")
        .arg(QString::fromLatin1(ProgramVersion()), LibraryVersionsText());
}

}  // namespace quorvant
