/*
 * Returns the version macro the build defines, alone or joined with the date on which this source
 * was compiled.
 */
#include "core/ProgramVersion.h"

#ifndef QUORVANT_VERSION
#error "QUORVANT_VERSION is set by the build from the project version"
#endif

namespace quorvant {

const char* ProgramVersion()
{
    return QUORVANT_VERSION;
}

std::string ProgramVersionText()
{
    return std::string("Version ") + QUORVANT_VERSION + ", Build: " + __DATE__;
}

}  // namespace quorvant
