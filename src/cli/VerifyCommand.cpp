/*
 * Checks the seal of a log and reports the verdict as text or JSON and as an exit status.
 * RunVerify parses the arguments, reads the public key if one was named, and lets seal::VerifySeal
 * fill a SealCheck. A given fingerprint may then still change the verdict, before the result is
 * formatted and mapped to a status. Both the output and the status are taken from that one
 * SealCheck, so they agree.
 */
#include "cli/VerifyCommand.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <optional>

#include "cli/CliOptions.h"
#include "cli/UsageError.h"
#include "core/JsonObject.h"
#include "seal/SealVerifier.h"

namespace quorvant::cli {

namespace {

// At most one of keyFile and fingerprint is set after a successful ParseVerify; empty means not
// given.
struct VerifyOptions {
    std::string log;
    std::string keyFile;
    std::string fingerprint;
    bool json = false;
};

// False with the one-line reason in `error`.
bool ParseVerify(const std::vector<std::string>& arguments, VerifyOptions& options,
                 std::string& error)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--json") {
            options.json = true;
        } else if (argument == "--key" || argument == "--fingerprint") {
            // The next argument is taken as the value whatever it looks like, even with leading
            // dashes, and ++i below keeps the loop from reading it again. A repeated option
            // replaces the earlier value.
            if (i + 1 >= arguments.size()) {
                error = argument + (argument == "--key" ? " needs FILE.pub" : " needs F");
                return false;
            }
            (argument == "--key" ? options.keyFile : options.fingerprint) = arguments[++i];
        } else if (argument.rfind("--", 0) == 0) {
            error = "unknown option '" + argument + "'";
            return false;
        } else if (!options.log.empty()) {
            error = "needs one FILE.leq";
            return false;
        } else {
            options.log = argument;
        }
    }
    if (options.log.empty()) {
        error = "needs one FILE.leq";
        return false;
    }
    if (!options.keyFile.empty() && !options.fingerprint.empty()) {
        error = "--key and --fingerprint exclude each other";
        return false;
    }
    return true;
}

// Fingerprints compare without their separators and letter case, as people copy them.
std::string Normalised(const std::string& fingerprint)
{
    // Only hex digits survive, in lower case: "AB:cd 12" becomes "abcd12".
    std::string plain;
    for (const char c : fingerprint) {
        if (std::isxdigit(static_cast<unsigned char>(c))) {
            plain.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        }
    }
    return plain;
}

// The switch has no default, so compilers can warn when a verdict is added without a name;
// Unsealed shares the final return.
const char* VerdictName(seal::SealVerdict verdict)
{
    switch (verdict) {
        case seal::SealVerdict::Intact:
            return "intact";
        case seal::SealVerdict::Altered:
            return "altered";
        case seal::SealVerdict::Unsealed:
            break;
    }
    return "unsealed";
}

std::string UtcText(std::int64_t seconds)
{
    const auto moment = static_cast<std::time_t>(seconds);
    std::tm utc{};
    // Remains "?" when gmtime_r cannot represent the time. Zero seconds gives
    // "1970-01-01T00:00:00Z", 20 characters, well within the buffer.
    char text[32] = "?";
    if (gmtime_r(&moment, &utc) != nullptr) {
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    }
    return text;
}

std::string EventsJson(const seal::SealCheck& check)
{
    std::string json = "[";
    for (const seal::CorrectionBody& change : check.corrections) {
        JsonObject event;
        // The explicit string_view settles the overload: a bare char pointer converts to bool by a
        // standard conversion, which C++ prefers over the user-defined one to string_view.
        event.Add("kind", std::string_view("correction change"));
        event.Add("time_utc", UtcText(change.utc));
        event.Add("program", change.program);
        event.AddDouble("leq_correction_from", change.oldLeqCorrection);
        event.AddDouble("leq_correction_to", change.newLeqCorrection);
        event.AddDouble("level_correction_from", change.oldLevelCorrection);
        event.AddDouble("level_correction_to", change.newLevelCorrection);
        event.Add("note", seal::CorrectionNote(change));
        // The text is longer than the opening bracket only once an event is in it, so the first
        // event gets no comma and an empty list gives "[]".
        json += (json.size() > 1 ? "," : "") + event.Text();
    }
    return json + "]";
}

std::string CheckJson(const seal::SealCheck& check)
{
    JsonObject json;
    json.Add("verdict", std::string_view(VerdictName(check.verdict)));
    // The key is present in either case, with null for no bad record, so readers need not test for
    // it; header_field, in contrast, appears only when the header was altered.
    if (check.firstBadRecord) {
        json.Add("first_bad_record", static_cast<std::int64_t>(*check.firstBadRecord));
    } else {
        json.AddRaw("first_bad_record", "null");
    }
    json.Add("header_altered", check.headerAltered);
    if (check.headerAltered) {
        json.Add("header_field", check.headerField);
    }
    json.Add("unsealed_records", static_cast<std::int64_t>(check.unsealedRecords));
    if (check.fingerprint.empty()) {
        json.AddRaw("fingerprint", "null");
    } else {
        json.Add("fingerprint", check.fingerprint);
    }
    json.Add("reason", check.reason);
    json.AddRaw("events", EventsJson(check));
    return json.Text();
}

std::string CheckLine(const seal::SealCheck& check)
{
    std::string line = std::string("Sealed: ") + VerdictName(check.verdict);
    // An intact log with no unsealed records needs no explanation; an intact one with unsealed
    // records still gets its reason.
    if (check.verdict != seal::SealVerdict::Intact || check.unsealedRecords > 0) {
        line += ": " + check.reason;
    }
    if (!check.fingerprint.empty()) {
        line += ", key " + check.fingerprint;
    }
    for (const seal::CorrectionBody& change : check.corrections) {
        line += "\n  " + seal::CorrectionNote(change);
    }
    return line;
}

}  // namespace

int RunVerify(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err)
{
    VerifyOptions options;
    std::string error;
    if (!ParseVerify(arguments, options, error)) {
        PrintUsageError(err, "verify", error);
        return kExitUsage;
    }
    // Stays empty without --key, which tells VerifySeal that no particular key was asked for; an
    // unreadable key file counts as a usage error.
    std::optional<seal::PublicKey> key;
    if (!options.keyFile.empty()) {
        key.emplace();
        if (!seal::ReadPublicKeyFile(options.keyFile, *key, error)) {
            err << "quorvant-cli: " << error << "\n";
            return kExitUsage;
        }
    }
    seal::SealCheck check;
    if (!seal::VerifySeal(options.log, key, check, error)) {
        err << "quorvant-cli: " << error << "\n";
        return kExitLoadFailed;
    }
    // An unsealed log has no key to compare, so it keeps its verdict. Otherwise a different
    // fingerprint turns even an intact result into altered, and this must happen before the output
    // and the status below are derived from the verdict.
    if (!options.fingerprint.empty() && check.verdict != seal::SealVerdict::Unsealed &&
        Normalised(options.fingerprint) != Normalised(check.fingerprint)) {
        check.verdict = seal::SealVerdict::Altered;
        check.reason = "the log is sealed with another key (" + check.fingerprint + ")";
    }
    out << (options.json ? CheckJson(check) : CheckLine(check)) << "\n";
    switch (check.verdict) {
        case seal::SealVerdict::Intact:
            return kExitOk;
        case seal::SealVerdict::Altered:
            return kVerifyAltered;
        case seal::SealVerdict::Unsealed:
            break;
    }
    return kVerifyUnsealed;
}

}  // namespace quorvant::cli
