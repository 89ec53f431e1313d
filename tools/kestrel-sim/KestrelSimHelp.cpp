/*
 * Prints the simulator's help and version texts to a stream the caller chooses. The help is put
 * together from a fixed introduction, one aligned line for each row of an option table, and a
 * closing list of exit statuses. Nothing here is derived from the parser, so names, defaults and
 * statuses have to be kept in step by hand.
 */
#include "KestrelSimHelp.h"

#include "core/ProgramVersion.h"

namespace quorvant {

namespace {

struct OptionHelp {
    const char* option;
    const char* meaning;
};

// Rows print in this order. The defaults quoted here repeat the member initialisers of
// KestrelSimOptions, so a change there needs one here. The last two rows are not known to
// ParseKestrelSimOptions: main handles them beforehand, when they are the only argument.
constexpr OptionHelp kOptions[] = {
    {"--listen HOST:PORT", "where the agent answers (default 127.0.0.1:1161)"},
    {"--community WORD", "the read-write community (default private)"},
    {"--scenario NAME", "quiet, street (default), concert or steps: how the levels move"},
    {"--seed N", "seed of the level generator, for repeatable runs (default 1)"},
    {"--octave", "offer full-octave band levels"},
    {"--weather", "offer a weather sensor (wind, temperature, humidity)"},
    {"--firmware X.YY.Z", "firmware version reported (default 2.05.3)"},
    {"--serial N", "serial number reported (default 10234)"},
    {"--object-id OID", "system object id reported (default the device's own)"},
    {"--overload-every S", "force an overload every S seconds"},
    {"--drop FRACTION", "leave this share of requests unanswered (0 to 1)"},
    {"--delay MS", "a slow link: every answer arrives MS milliseconds late"},
    {"--mute-after S", "stop answering S seconds after start"},
    {"--mute-for S", "with --mute-after: answer again after S seconds"},
    {"--malformed", "answer with short records and wrongly typed levels"},
    {"--refuse-sets", "refuse every SET (to try what a client does then)"},
    {"--single-binding", "answer tooBig to a GET of more than one object"},
    {"--lose-set-answers", "carry out every SET but never send its answer"},
    {"--calibrator LEVEL[@HZ]", "a steady calibrator tone of LEVEL dB at HZ (default 1000 Hz)"},
    {"--mic-error DB", "with --calibrator: the microphone's error (default 0)"},
    {"--field-offset DB", "the stored field calibration offset at start (default 0)"},
    {"-h, --help", "show this help and exit"},
    {"-V, --version", "show the version and exit"},
};

}  // namespace

void PrintKestrelSimHelp(std::FILE* out)
{
    std::fputs(
        "Usage: kestrel-sim [OPTION]...\n"
        "A simulated Kestrel sound-level meter: an SNMP v1 agent on a UDP port that\n"
        "answers like the device, for trying the program without a meter and for tests.\n"
        "It runs until it receives SIGINT or SIGTERM, then prints on standard error how\n"
        "many round trips each reading took.\n\n"
        "Options:\n",
        out);
    for (const OptionHelp& option : kOptions) {
        // Pads the option to 24 characters so that the meanings line up. The longest entry,
        // "--calibrator LEVEL[@HZ]", has 23; one longer than 24 would not be cut but would push
        // its meaning to the right.
        std::fprintf(out, "  %-24s %s\n", option.option, option.meaning);
    }
    // These numbers repeat what main returns: 0 after a signal, kSimExitUsage and
    // kSimExitStartFailed.
    std::fputs(
        "\nExit status:\n"
        "  0  stopped by a signal\n"
        "  1  the command line is wrong (the reason is printed)\n"
        "  3  the agent could not start (e.g. the port is taken)\n",
        out);
}

void PrintKestrelSimVersion(std::FILE* out)
{
    std::fprintf(out, "kestrel-sim (Quorvant) %s\nCopyright (C) 2026 Velmark.\n", ProgramVersion());
}

}  // namespace quorvant
