/*
 * Translates between the TLS modes and their names through one table, so both directions stay in
 * step.
 */
#include "settings/MailTransportSettings.h"

#include <array>
#include <utility>

namespace quorvant {

namespace {

constexpr std::array<std::pair<SmtpTlsMode, const char*>, 4> kNames = {{
    {SmtpTlsMode::Auto, "auto"},
    {SmtpTlsMode::StartTls, "starttls"},
    {SmtpTlsMode::Implicit, "implicit"},
    {SmtpTlsMode::None, "none"},
}};

}  // namespace

// The match is exact and case-sensitive; `mode` is left untouched on false.
bool ParseSmtpTlsMode(const std::string& text, SmtpTlsMode& mode)
{
    for (const auto& [value, name] : kNames) {
        if (text == name) {
            mode = value;
            return true;
        }
    }
    return false;
}

const char* SmtpTlsModeName(SmtpTlsMode mode)
{
    for (const auto& [value, name] : kNames) {
        if (value == mode) {
            return name;
        }
    }
    // A value outside the table gets the name of the default mode.
    return "auto";
}

}  // namespace quorvant
