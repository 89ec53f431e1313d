/*
 * Keeps the detailed help as data: the options, exit statuses and example of each command, and a
 * general list of exit statuses. Option groups used by several commands are defined once and
 * joined into the rows, so a change of wording reaches each command that uses the group.
 * PrintCommandHelp looks a row up here and takes the usage line and summary from the tables in
 * CliCommands.cpp, so a command must have the same name in both places. Nothing here is used for
 * parsing: options, defaults and codes are plain text that has to be kept in step with the code by
 * hand.
 */
#include "cli/CommandHelp.h"

namespace quorvant::cli {

namespace {

// Shared by stats and coverage. "Whole seconds" matches ParseSeconds in CliOptions.cpp, which
// refuses a value such as 1.5.
const std::vector<OptionHelp> kFromToOptions = {
    {"--from S", "start of the span, whole seconds from the log's start"},
    {"--to S", "end of the span, whole seconds from the log's start"},
};

// Shared by export and report. plot takes --zoom but not --whole-log, so its row has its own
// --zoom entry instead of this group.
const std::vector<OptionHelp> kSpanOptions = {
    {"--zoom START:END", "only this span, in seconds from the log's start"},
    {"--whole-log", "with --zoom: the whole log all the same, the span marked"},
};

// Shared by plot and report, which draw the percentile as part of a graph; stats prints it as a
// number and words its own entry. The curve names appear again in plot's usage line in
// CliCommands.cpp, so a new curve has to be added in both places.
const std::vector<OptionHelp> kGraphOptions = {
    {"--percentile N", "draw the level exceeded N % of the time (may be repeated)"},
    {"--curves LIST", "the curves drawn: max,min,ave,peak,session,period,rolling,zoomed"},
};

// The complete option list of mail-test and one part of monitor's. An option that concerns the
// mails and not the server belongs in kMailOptions, or mail-test would show it as well. No option
// takes the password itself; the entries name the environment variable and the file it is read
// from.
const std::vector<OptionHelp> kSmtpServerOptions = {
    {"--smtp HOST[:PORT]", "the SMTP server (port 25 unless given)"},
    {"--smtp-user NAME", "log in as NAME; the password is read from QUORVANT_SMTP_PASSWORD"},
    {"--smtp-password-file PATH", "or from the first line of PATH, a file only its owner may read"},
    {"--smtp-tls MODE", "auto (STARTTLS when offered, the default), starttls, implicit or none"},
    {"--smtp-ca-file PATH", "trust the certificates in PATH instead of the system's"},
};

// Used by monitor alone, next to kSmtpServerOptions, which says how the server is reached.
const std::vector<OptionHelp> kMailOptions = {
    {"--mail-to LIST", "recipients, separated by commas; the first is To, the others Cc"},
    {"--mail-from ADDR", "the sender"},
    {"--mail-reply-to ADDR", "where replies go"},
    {"--mail-subject TEXT", "the subject of the status mails"},
    {"--mail-message-file PATH", "the body of the status mails, from a file"},
    {"--mail-every HH:MM", "a status mail at this interval while the run lasts"},
    {"--mail-on-finish", "mail only when the run ends"},
    {"--no-attach", "do not attach the log to the mails"},
};

// Some of these entries speak of mails, and --alarm-quiet names the recipients of --mail-to. They
// make sense only in a row that also joins kMailOptions, as monitor's does.
const std::vector<OptionHelp> kAlarmOptions = {
    {"--profile NAME|PATH", "watch the log live against this profile of limits"},
    {"--alarm-reminder SECONDS", "repeat an open alarm this often"},
    {"--webhook URL", "post each alarm change, signed, to this http:// or https:// address"},
    {"--webhook-secret-file PATH", "the signing secret: a file only its owner may read"},
    {"--webhook-ca-file PATH", "trust the certificates in PATH for the webhook"},
    {"--alert-queue DIR", "where posts wait (default quorvant-alerts beside the log)"},
    {"--alarm-mail-failures N", "health alarm after N mails in a row fail (default 3; 0: never)"},
    {"--alarm-mail-seconds SECONDS",
     "health alarm once mails have failed this long (default 600; 0: never)"},
    {"--alarm-clock-jump SECONDS",
     "health alarm when the clock is set by more than this (default 30; 0: never)"},
    {"--alarm-disk-hours H",
     "health alarm when the free disk lasts under H hours at the logs' rate (default 24; 0: "
     "never)"},
    {"--alarm-quiet WHO=HH:MM-HH:MM[,...]",
     "quiet hours in local time for the webhook (WHO webhook) or a --mail-to recipient: its "
     "alarms wait and go out in order when they end"},
};

// Kept apart from kServeOptions because monitor and fleet share these two, while fleet describes
// --serve and its token file in its own words: there it is a dashboard, and the token is required.
const std::vector<OptionHelp> kServeTlsOptions = {
    {"--serve-cert PATH", "with --serve-key: serve over TLS with this certificate"},
    {"--serve-key PATH", "the private key of --serve-cert"},
};

const std::vector<OptionHelp> kServeOptions = {
    {"--serve ADDR:PORT", "offer the remote view on this address ([ADDR]:PORT for IPv6)"},
    {"--serve-token-file PATH", "viewers must present the token in this file"},
};

// For a station that publishes. fleet reads from the broker and has --broker and --prefix instead,
// sharing only the login group below. The default prefix is written again in fleet's row, so the
// two texts must change together.
const std::vector<OptionHelp> kMqttOptions = {
    {"--mqtt URL",
     "publish every record to this broker: mqtt://HOST[:PORT] or mqtts://HOST[:PORT]"},
    {"--station NAME", "the station's name in the topics (needed with --mqtt)"},
    {"--mqtt-prefix PREFIX", "the topics' prefix (default quorvant/v1)"},
    {"--mqtt-discovery on|off", "Home Assistant discovery (default on)"},
};

// The login and TLS options a station's --mqtt and fleet's --broker share.
const std::vector<OptionHelp> kMqttLoginOptions = {
    {"--mqtt-user NAME", "log in as NAME; the password is read from QUORVANT_MQTT_PASSWORD"},
    {"--mqtt-password-file PATH", "or from the first line of PATH, a file only its owner may read"},
    {"--mqtt-ca-file PATH", "trust the certificates in PATH for mqtts:// instead of the system's"},
    {"--mqtt-cert PATH", "with --mqtt-key: log in with this client certificate"},
    {"--mqtt-key PATH", "the private key of --mqtt-cert"},
};

// Shared by monitor and calibrate. For calibrate, the defaults named here are the initial port and
// community in CalibrateOptions.
const std::vector<OptionHelp> kDeviceOptions = {
    {"--device HOST[:PORT]", "the meter's IPv4 address (SNMP port 161 unless given)"},
    {"--community WORD", "the SNMP community (default private)"},
};

// Appends the groups in the order given, which is the order the help prints them in. Nothing is
// sorted or merged, so an option present in two groups would be shown twice. For stats, the two
// entries of kFromToOptions and its own two make four lines, with --percentile third.
std::vector<OptionHelp> Joined(std::initializer_list<std::vector<OptionHelp>> groups)
{
    std::vector<OptionHelp> all;
    for (const std::vector<OptionHelp>& group : groups) {
        all.insert(all.end(), group.begin(), group.end());
    }
    return all;
}

// Statuses that keep one meaning in several rows. A row spells out its own entry where the same
// number means something else: 5 is the remote view for monitor but an unreachable server for
// mail-test. The numbers are literals, separate from constants such as kExitUsage and
// kCalibrateUsage that the commands return, so both sides must be changed together.
constexpr ExitHelp kOk{0, "success"};
constexpr ExitHelp kUsage{1, "the command line is wrong (the reason is printed)"};
constexpr ExitHelp kLoad{2, "the log could not be loaded (the reason is printed)"};
constexpr ExitHelp kWrite{4, "the output could not be written"};
// Used by calibrate and equal to its kCalibrateNoDevice. monitor words its own 3, which also
// covers a run that logged nothing.
constexpr ExitHelp kNoDevice{3, "the device does not answer"};

const std::vector<CommandHelp>& AllCommandHelp()
{
    // Built on the first call, when the groups above are copied in. Those groups are initialized
    // at program start, so this function must not be called from another file's static
    // initializer. Each row gives the name, options, exit statuses and example in that order, and
    // the lists are printed as they stand. An empty option list, as for dump, still shows the -h
    // line that PrintCommandHelp adds.
    static const std::vector<CommandHelp> help = {
        {"info",
         {{"--json", "one JSON object, numbers as stored"}},
         {kOk, kUsage, kLoad},
         "quorvant-cli info concert.leq"},
        {"dump",
         {},
         {kOk, kUsage, kLoad, {3, "the records could not be written out"}},
         "quorvant-cli dump concert.leq > concert.csv"},
        {"stats",
         Joined(
             {kFromToOptions,
              {{"--percentile N", "the level exceeded N % of the time, 0 to 100 (may be repeated)"},
               {"--json", "one JSON object"}}}),
         {kOk, kUsage, kLoad},
         "quorvant-cli stats concert.leq --from 600 --to 4200 --percentile 10 --percentile 90"},
        {"coverage",
         Joined({kFromToOptions, {{"--json", "one JSON object"}}}),
         {kOk, kUsage, kLoad},
         "quorvant-cli coverage station.leq --from 0 --to 86400"},
        {"export",
         Joined({{{"--tab", "separate the columns with tabs"},
                  {"--interval SECONDS", "one line per report interval of this length"}},
                 kSpanOptions,
                 {{"--weather", "with the weather columns"},
                  {"--fahrenheit", "temperatures in degrees Fahrenheit"},
                  {"--comment-file PATH", "the comment printed in the header, from a file"},
                  {"--coverage", "after the end: the measured share of the span and its gaps"}}}),
         {kOk, kUsage, kLoad, kWrite},
         "quorvant-cli export concert.leq concert.txt --interval 900"},
        {"monitor",
         Joined({{{"--config FILE",
                   "read these options from an INI file; options given on the "
                   "command line win"}},
                 kDeviceOptions,
                 {{"--out FILE.leq", "the log; numbered files beside it on restarts"},
                  {"--rate MS", "reading rate: 125, 250 (default), 500, 1000, 2000 or 5000"},
                  {"--interval 1|10", "log interval in seconds (default 10)"},
                  {"--duration SECONDS", "stop after this long (default: on SIGINT or SIGTERM)"},
                  {"--event TEXT", "the event named in the log"},
                  {"--place TEXT", "the place named in the log"},
                  {"--guideline NAME", "generic (default), british, british-industrial or sp-info"},
                  {"--period SECONDS", "the guideline's period length (default 900)"},
                  {"--restart-hours H", "start a new numbered file every H hours (1 to 48)"},
                  {"--seal-key FILE",
                   "seal each log beside it (NAME.leq.seal) with the key in FILE, made on first "
                   "use (mode 600, FILE.pub beside it)"},
                  {"--weather", "log the weather sensor as well"},
                  {"--quiet", "no line per closed interval on standard output"}},
                 kServeOptions,
                 kServeTlsOptions,
                 kSmtpServerOptions,
                 kMailOptions,
                 kAlarmOptions,
                 kMqttOptions,
                 kMqttLoginOptions}),
         {kOk,
          kUsage,
          {3, "the device does not answer, or nothing was logged"},
          {4, "the log could not be started, written or finished"},
          {5, "the remote view could not start"}},
         "quorvant-cli monitor --device 192.168.1.40 --out /var/lib/quorvant/hall.leq "
         "--guideline generic --quiet"},
        {"fleet",
         Joined({{{"--broker URL", "the broker: mqtt://HOST[:PORT] or mqtts://HOST[:PORT]"},
                  {"--archive DIR",
                   "one .leq file per station and log in DIR/STATION/, read back at the next "
                   "start"},
                  {"--prefix PREFIX", "the stations' topics' prefix (default quorvant/v1)"}},
                 kMqttLoginOptions,
                 {{"--serve ADDR:PORT",
                   "offer the fleet dashboard on this address ([ADDR]:PORT for IPv6)"},
                  {"--serve-token-file PATH",
                   "viewers must present the token in this file (needed with --serve)"}},
                 kServeTlsOptions,
                 {{"--stale-after SECONDS",
                   "a station silent this long is shown grey, with since when (default 120)"}}}),
         {{0, "success: stopped by SIGINT or SIGTERM, the archive closed"},
          kUsage,
          {3, "the archive folder or the broker's TLS files cannot be used"},
          {4, "the archive could not be closed cleanly (it is read back at the next start)"},
          {5, "the dashboard could not start"}},
         "QUORVANT_MQTT_PASSWORD=... quorvant-cli fleet --broker mqtts://broker.example.org "
         "--mqtt-user fleet --archive /var/lib/quorvant/fleet"},
        {"evaluate",
         {{"--profile NAME|PATH", "the profile of limits: its file name, its own name or a path"},
          {"--json", "one JSON object"}},
         {kOk,
          {1, "the command line or the profile is wrong (the reason is printed)"},
          kLoad,
          {10, "a limit was exceeded"}},
         "quorvant-cli evaluate concert.leq --profile din-15905-5"},
        {"verify",
         {{"--key FILE.pub", "the log must be sealed with this station's key"},
          {"--fingerprint F", "the log must be sealed with the key of this fingerprint"},
          {"--json", "one JSON object"}},
         {{0, "success: intact (records after the last seal are counted, not refused)"},
          kUsage,
          {2, "the log cannot be read"},
          {8, "the log has no seal"},
          {9, "altered: the first changed record or header field is printed"}},
         "quorvant-cli verify station.leq --key /etc/quorvant/seal.key.pub"},
        {"mail-test",
         kSmtpServerOptions,
         {{0, "success: the server answered (and took the login)"},
          kUsage,
          {5, "the server cannot be reached"},
          {6, "the server refused the login"}},
         "QUORVANT_SMTP_PASSWORD=... quorvant-cli mail-test --smtp mail.example.org:587 "
         "--smtp-user station"},
        {"calibrate",
         Joined({kDeviceOptions,
                 {{"--level DB", "the calibrator's level"},
                  {"--frequency HZ", "the calibrator's frequency (default 1000)"},
                  {"--dry-run", "measure and print, but write nothing to the device"}}}),
         {kOk,
          kUsage,
          kNoDevice,
          {4, "the new offset could not be written to the device"},
          {7, "the measured offset is out of range"},
          {8, "the microphone was overloaded while measuring"}},
         "quorvant-cli calibrate --device 192.168.1.40 --level 94 --dry-run"},
        {"plot",
         Joined({{{"--width W", "width in pixels (default 1600)"},
                  {"--height H", "height in pixels (default 900)"},
                  {"--zoom START:END", "only this span, in seconds from the log's start"}},
                 kGraphOptions}),
         {kOk, kUsage, kLoad, {4, "the picture could not be written"}},
         "quorvant-cli plot concert.leq concert.png --percentile 90"},
        {"report",
         Joined({kSpanOptions,
                 {{"--comment-file PATH", "the comment printed on the page, from a file"},
                  {"--page a4|letter", "the paper size (default a4)"},
                  {"--landscape", "print across the page"},
                  {"--fahrenheit", "temperatures in degrees Fahrenheit"},
                  {"--profile NAME|PATH",
                   "add a compliance box: each rule of this profile of limits over the log"}},
                 kGraphOptions}),
         {kOk, kUsage, kLoad, kWrite},
         "quorvant-cli report concert.leq concert.pdf --page letter"},
    };
    return help;
}

}  // namespace

// The match is exact, so "Stats" does not find "stats". Null makes PrintCommandHelp return false,
// which "help COMMAND" reports as an unknown command with kExitUsage.
const CommandHelp* FindCommandHelp(const std::string& name)
{
    // The loop variable has to be a reference: the address returned must point into the static
    // table, not at a copy that ends with the loop.
    for (const CommandHelp& help : AllCommandHelp()) {
        if (help.name == name) {
            return &help;
        }
    }
    return nullptr;
}

// The list for the general help, written by hand and not gathered from the rows above, so a status
// added to a row doesn't appear here by itself. Where commands differ, one entry joins their
// meanings: 3 covers both a silent device and the kExitFailed that ReportingFailure returns after
// an exception.
const std::vector<ExitHelp>& AllExitStatuses()
{
    // Kept in ascending order of code, since PrintExitStatuses prints the entries as they come.
    static const std::vector<ExitHelp> statuses = {
        {0, "success"},
        {1, "the command line is wrong (the reason is printed)"},
        {2, "a log could not be loaded (the reason is printed)"},
        {3, "the device does not answer, or the command failed for another reason"},
        {4,
         "the output could not be written (\"Failed to export the log!\"), or a log could "
         "not be started or finished, or the fleet archive not closed cleanly"},
        {5,
         "monitor: the remote view could not start; fleet: the dashboard could not start; "
         "mail-test: the SMTP server cannot be reached"},
        {6, "mail-test: the SMTP server refused the login"},
        {7, "calibrate: the measured offset is out of range"},
        {8, "calibrate: the microphone was overloaded while measuring"},
        {10, "evaluate: a limit was exceeded"},
    };
    return statuses;
}

}  // namespace quorvant::cli
