/*
 * Runs the built quorvant-cli, and once the simulator, through a shell and holds their exit
 * status, standard output and error output to the expected texts, mostly to the last byte. The
 * logs are built in a temporary directory that belongs to the fixture; each run sends its two
 * outputs to files there, which are read back into a CliRun. The help tests take the command names
 * from the program's own output, so they follow the list of commands. The evaluate tests at the
 * end derive from the same fixture and add limit profiles written beside the logs.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "LeqFixtureBuilder.h"
#include "LeqTestSupport.h"
#include "SealedLiveLog.h"
#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "seal/CLogSealer.h"
#include "seal/SealKey.h"

namespace quorvant {
namespace {

using test::FixtureRecord;
using test::LeqFixtureBuilder;

// The outcome of one run, with the two outputs kept apart so that a test can demand that one of
// them is empty. A status of -1 means the shell did not exit normally.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// The last line of what a command printed (the plot's graphics library may warn before it).
bool EndsWith(const std::string& text, const std::string& end)
{
    // The length is compared first: with a text shorter than the ending, the unsigned subtraction
    // would wrap round and compare would throw.
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Reads in binary, so CR LF and control bytes reach the comparisons unchanged. A file that cannot
// be opened gives an empty string, the same as an empty file.
std::string ReadWhole(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The fixture is built anew for each test, so files of one test cannot be met by another. Within a
// test the directory is shared by all runs.
class CliContractTest : public ::testing::Test {
protected:
    // Runs the real executable with local time pinned to UTC (behind `wrapper`, a command such
    // as "timeout 10 ").
    CliRun Run(const std::string& args, const std::string& wrapper = "")
    {
        return RunProgram(QUORVANT_CLI_PATH, args, wrapper);
    }

    // Puts the command line together for the shell. The program is quoted here, but the arguments
    // are inserted as they stand, so a caller quotes its own paths. The wrapper stands between the
    // TZ setting and the program, so a command such as timeout passes the time zone on.
    CliRun RunProgram(const std::string& program, const std::string& args,
                      const std::string& wrapper = "")
    {
        // The shell truncates both files at each run. A CliRun holds copies of their text, so an
        // earlier result stays valid after a later run.
        const std::string out = dir.File("stdout"), err = dir.File("stderr");
        const std::string command =
            "TZ=UTC " + wrapper + "'" + program + "' " + args + " >'" + out + "' 2>'" + err + "'";
        // system returns a wait status, not the exit status itself; only a normal exit is decoded.
        const int raw = std::system(command.c_str());
        CliRun run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = ReadWhole(out);
        run.err = ReadWhole(err);
        return run;
    }

    // A plain log of three records with texts that need decoding and escaping.
    std::string PlainLog()
    {
        // The first argument of InfoText picks the field: as the info tests show, 4 is the program
        // version, 136 the event, 264 the place, 400 the engineer and 528 the company. The texts
        // are single bytes in the log, so "\xe9" has to come out as the UTF-8 pair c3 a9; the
        // quotes, the backslash and the tab need escaping in JSON.
        LeqFixtureBuilder builder(kLogVersion43);
        builder.Flags(kLogFlagSlow).StartTime(1700000000).Weighting(kWeightingA);
        builder.Corrections(0.5, -0.25).Uncertainty(1.5).Microphone(0.0501, 1);
        builder.InfoText(4, "Version 1.x, Build: Feb  9 2009");
        builder.InfoText(136, "Caf\xe9 \"Nord\"").InfoText(264, "Hall\\1");
        builder.InfoText(400, "\xc5sa").InfoText(528, "Velmark\tAB");
        const float mins[] = {40.5f, 41.0f, 42.0f}, maxs[] = {70.25f, 75.5f, 72.0f};
        const float sessions[] = {60.0f, 61.0f, 62.5f}, intervals[] = {55.0f, 58.0f, 60.0f};
        const float peaks[] = {90.0f, 99.5f, 95.0f};
        // The highest maximum and the highest peak both lie in the second record, so a reader that
        // takes the last record's value instead of the greatest is found out. The final Leq,
        // however, is the last record's 62.5, and the last time gives the duration of 3 s.
        for (int i = 0; i < 3; ++i) {
            FixtureRecord r;
            r.time = i + 1;
            r.minLevel = mins[i];
            r.maxLevel = maxs[i];
            r.level = 55.0f;
            r.sessionLeq = sessions[i];
            r.intervalLeq = intervals[i];
            r.peak = peaks[i];
            builder.Add(r);
        }
        // The file name is fixed: a second call in the same test writes the same content to the
        // same path again.
        return builder.WriteTo(dir.File("plain.leq"));
    }

    test::TempDir dir;
};

// The whole object is compared, so the order of the keys and the form of the numbers are part of
// the contract. The version is the decimal form of 0x90182743, which the readable summary shows in
// hexadecimal. The corrections are listed beside the levels; the levels are not changed by them.
TEST_F(CliContractTest, InfoJsonCarriesTheConvertedState)
{
    const CliRun run = Run("info '" + PlainLog() + "' --json");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "{\"version\":2417502019,\"flags\":1,\"start_time\":1700000000,\"weighting\":0,"
              "\"slow\":true,\"octave\":false,\"weather\":false,\"leq_correction\":0.5,"
              "\"level_correction\":-0.25,\"uncertainty\":1.5,\"sensitivity_start\":0.0501,"
              "\"sensitivity_stop\":0,\"mic_class\":1,\"record_count\":3,\"guideline\":0,"
              "\"event\":\"Caf\xc3\xa9 \\\"Nord\\\"\",\"place\":\"Hall\\\\1\","
              "\"engineer\":\"\xc3\x85sa\",\"company\":\"Velmark\\tAB\","
              "\"program_version\":\"Version 1.x, Build: Feb  9 2009\","
              "\"highest_level\":75.5,\"lowest_level\":40.5,\"highest_peak\":99.5,"
              "\"final_leq\":62.5,\"duration\":3}\n");
}

TEST_F(CliContractTest, InfoWithoutJsonIsAReadableSummary)
{
    // The path is kept in a variable because the summary repeats it on its first line. The start
    // is printed in local time: 1700000000 reads as 22:13:20 only because the runs are pinned to
    // UTC.
    const std::string path = PlainLog();
    const CliRun run = Run("info '" + path + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "File:             " + path +
                           "\n"
                           "Version:          0x90182743\n"
                           "Start:            Nov 14 2023  22:13:20\n"
                           "Duration:         03s\n"
                           "Records:          3\n"
                           "Weighting:        A, Slow\n"
                           "Guideline:        Generic\n"
                           "Event:            Caf\xc3\xa9 \"Nord\"\n"
                           "Place:            Hall\\1\n"
                           "Engineer:         \xc3\x85sa\n"
                           "Company:          Velmark\tAB\n"
                           "Leq correction:   0.5 dB\n"
                           "Level correction: -0.25 dB\n"
                           "Final Leq:        62.5 dB\n"
                           "Highest level:    75.5 dB\n"
                           "Lowest level:     40.5 dB\n"
                           "Highest peak:     99.5 dB\n");
}

// Levels are stored as 32-bit floats: the summary shows what was stored (102.3, not
// 102.300003), the guideline by its name, while the JSON keeps the stored numbers.
TEST_F(CliContractTest, InfoShowsStoredLevelsWithoutFloatNoiseAndTheGuidelineByName)
{
    // A guideline number as stored and the name the summary must give it.
    struct Case {
        std::int32_t guideline;
        const char* name;
    };
    // The last number has no name of its own: the summary falls back to Generic, while the JSON
    // must still carry the stored 99.
    const Case cases[] = {{kGuidelineGeneric, "Generic"},
                          {kGuidelineBritish, "British"},
                          {kGuidelineSpInfo, "SP-INFO 2004:45"},
                          {kGuidelineBritishIndustrial, "British Industrial"},
                          {99, "Generic"}};
    for (const Case& c : cases) {
        LeqFixtureBuilder builder(kLogVersion43);
        builder.StartTime(1700000000).Weighting(kWeightingA).Corrections(0.1, -0.3);
        builder.InfoI32(132, c.guideline);
        FixtureRecord r;
        r.time = 1;
        r.minLevel = 40.7f;
        r.maxLevel = 102.3f;
        r.sessionLeq = 88.76349f;  // computed: shown to the tenth of a decibel
        r.peak = 120.0f;
        builder.Add(r);
        const std::string path = builder.WriteTo(dir.File("noisy.leq"));
        const CliRun run = Run("info '" + path + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        // Cuts the text from the guideline line on and then takes that one line, so the name must
        // match to its end: "British" does not pass for "British Industrial".
        const std::string text = run.out.substr(run.out.find("Guideline:"));
        EXPECT_EQ(text.substr(0, text.find('\n')), std::string("Guideline:        ") + c.name);
        // The six lines are looked for as one block, which also holds their order and the lack of
        // other lines between them.
        EXPECT_NE(run.out.find("Leq correction:   0.1 dB\n"
                               "Level correction: -0.3 dB\n"
                               "Final Leq:        88.8 dB\n"
                               "Highest level:    102.3 dB\n"
                               "Lowest level:     40.7 dB\n"
                               "Highest peak:     120.0 dB\n"),
                  std::string::npos)
            << run.out;
        const CliRun json = Run("info '" + path + "' --json");
        EXPECT_NE(json.out.find("\"guideline\":" + std::to_string(c.guideline) + ","),
                  std::string::npos)
            << json.out;
        EXPECT_NE(json.out.find("\"highest_level\":102.3,"), std::string::npos) << json.out;
    }
}

// A CR LF in a text of the log cannot forge a line of the summary or of the text export; the
// stored bytes stay as they are (the JSON carries them escaped).
TEST_F(CliContractTest, TextsOfTheLogCannotForgeLines)
{
    // The event imitates a line of the summary with its exact padding, after a CR LF; the place
    // does so after a bare LF and ends in an escape character, which a terminal would act on.
    LeqFixtureBuilder builder(kLogVersion43);
    builder.StartTime(1700000000).InfoText(136, "Gig\r\nFinal Leq:        10.0 dB");
    builder.InfoText(264, "Hall\nFinal Leq: 10.0 dB\x1b");
    for (int i = 1; i <= 3; ++i) {
        FixtureRecord r;
        r.time = i;
        r.minLevel = r.maxLevel = r.level = r.intervalLeq = 60.0f;
        r.sessionLeq = 62.5f;
        builder.Add(r);
    }
    const std::string log = builder.WriteTo(dir.File("forged.leq"));
    const std::string text = dir.File("forged.txt");
    ASSERT_EQ(Run("export '" + log + "' '" + text + "'").status, 0);
    const CliRun info = Run("info '" + log + "'");
    ASSERT_EQ(info.status, 0) << info.err;
    // The summary and the text export get the same check. Only a label at the very start of a line
    // counts, so the imitation may still appear inside another line.
    for (const std::string& output : {info.out, ReadWhole(text)}) {
        std::istringstream lines(output);
        int finals = 0;
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();  // the export's CR LF
            }
            // One such line is the most there may be, the genuine one. Once the export's line
            // ending is off, a CR or an escape character left in the line comes from a text of the
            // log.
            finals += line.rfind("Final Leq", 0) == 0 ? 1 : 0;
            EXPECT_EQ(line.find_first_of("\x1b\r"), std::string::npos) << line;
        }
        EXPECT_LE(finals, 1) << output;
    }
    // The control characters are dropped and not replaced, so "Gig" and "Final Leq:" run together
    // on the event's own line.
    EXPECT_NE(info.out.find("Event:            GigFinal Leq:        10.0 dB\n"), std::string::npos);
    EXPECT_NE(info.out.find("Place:            HallFinal Leq: 10.0 dB\n"), std::string::npos);
    const CliRun json = Run("info '" + log + "' --json");
    EXPECT_NE(json.out.find("\"event\":\"Gig\\r\\nFinal Leq:        10.0 dB\""), std::string::npos)
        << json.out;
}

// The duration, overload, flags and weather columns show the defaults of FixtureRecord, as
// PlainLog sets none of them. Values are printed in their shortest form, 41 and not 41.0.
// periodLeq stays 0 here; the next dump test shows a log for which it is worked out.
TEST_F(CliContractTest, DumpListsEveryLoadedRecord)
{
    const CliRun run = Run("dump '" + PlainLog() + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "time,minLevel,maxLevel,level,sessionLeq,periodLeq,intervalLeq,duration,overload,"
              "peak,flags,temperature,humidity,windSpeed,windDirection,reserved\n"
              "1,40.5,70.25,55,60,0,55,1,0,90,0,20,50,3,180,-255\n"
              "2,41,75.5,55,61,0,58,1,0,99.5,0,20,50,3,180,-255\n"
              "3,42,72,55,62.5,0,60,1,0,95,0,20,50,3,180,-255\n");
}

// Headings for the eleven bands, each with its comma in front, so that the groups can be appended
// to one another and to the fixed columns without a separator.
std::string Numbered(const std::string& name)
{
    std::string columns;
    for (int band = 0; band < 11; ++band) {
        columns += "," + name + std::to_string(band);
    }
    return columns;
}

TEST_F(CliContractTest, DumpOfABritishIndustrialOctaveLogAddsBandsRollingAndBandPeriods)
{
    // The Leq correction of 1.0 dB is chosen to show: it must appear in the period values, where
    // an interval Leq of 50 gives 51, and must not appear in the interval and band columns, which
    // repeat what is stored.
    LeqFixtureBuilder builder(kLogVersion43);
    builder.Flags(kLogFlagOctave).StartTime(0).Corrections(1.0, 0.0);
    builder.InfoI32(132, kGuidelineBritishIndustrial).InfoI32(1774, 900).InfoI32(1782, 60);
    // The byte fields from 1819 on are counted by band, hence the + 2: band 2 is the only one
    // whose bandPeriod column is filled.
    builder.InfoU8(1818, 1).InfoU8(1819 + 2, 1);
    for (std::uint32_t t = 1; t <= 2; ++t) {
        FixtureRecord r;
        r.time = t;
        r.sessionLeq = 60.0f;
        r.intervalLeq = 50.0f;
        // All five weather values are set to -255, the mark of an absent value, and the dump
        // passes that on as a number instead of leaving the columns empty.
        r.weather = {-255.0f, -255.0f, -255.0f, -255.0f, -255.0f};
        // The first index picks the group in the order of the headings: 1 is bandIntervalLeq and 3
        // is bandMax. The value 0.125 is exact in binary, so it has one plain decimal form.
        r.bands[1][2] = 40.0f;  // band interval Leq of 63 Hz
        r.bands[3][2] = 0.125f;
        builder.Add(r);
    }
    const CliRun run = Run("dump '" + builder.WriteTo(dir.File("industrial.leq")) + "'");
    EXPECT_EQ(run.status, 0) << run.err;

    const std::string header =
        "time,minLevel,maxLevel,level,sessionLeq,periodLeq,intervalLeq,duration,overload,peak,"
        "flags,temperature,humidity,windSpeed,windDirection,reserved" +
        Numbered("bandSessionLeq") + Numbered("bandIntervalLeq") + Numbered("bandMin") +
        Numbered("bandMax") + Numbered("bandLevel") + ",rolling" + Numbered("bandPeriod");
    // One group of eleven bands: two zeros, the value of band 2, eight more zeros.
    auto bandRow = [](const std::string& value2) {
        return std::string(",0,0,") + value2 + ",0,0,0,0,0,0,0,0";
    };
    const std::string zeros = bandRow("0");
    // periodLeq is recomputed: interval Leq plus the Leq correction.
    const std::string broadband = ",40,60,50,60,51,50,1,0,80,0,-255,-255,-255,-255,-255";
    const std::string bands = zeros + bandRow("40") + zeros + bandRow("0.125") + zeros;
    // The rolling value comes first, then eleven band periods. Bands without one stay empty and
    // are not written as 0: two empty columns, 40 + 1 = 41 for band 2, then eight empty ones.
    const std::string tail = ",60,,,41,,,,,,,,";
    EXPECT_EQ(run.out, header + "\n" + "1" + broadband + bands + tail + "\n" + "2" + broadband +
                           bands + tail + "\n");
}

TEST_F(CliContractTest, StatsOverTheWholeLogAndOverASpan)
{
    // Over the whole log the Leq is the last record's session Leq, 62.5. A part of it is worked
    // out from the interval Leqs with the correction of 0.5 dB added, so seconds 2 to 3 give 60 +
    // 0.5 = 60.5.
    const std::string path = PlainLog();
    // Options for one span and the complete output expected. A highest level or peak of -200 and a
    // percentile of -1 mean that there was nothing to take a value from; the readable form prints
    // dashes for the percentile. A span from 0 is answered with "ok":false, as the first record is
    // at second 1, but the exit status is still 0.
    struct Case {
        std::string options;
        std::string expected;
    };
    const Case cases[] = {
        {"--json",
         "{\"ok\":true,\"leq\":62.5,\"highest_level\":75.5,\"highest_peak\":99.5,"
         "\"percentiles\":[]}\n"},
        // L50 of the maxima 70.25, 75.5, 72.0, bisected by hand: nine halvings of 2.625 that
        // alternate around 72.0, the last one downwards.
        {"--from 1 --to 3 --json --percentile 50",
         "{\"ok\":true,\"leq\":62.5,\"highest_level\":75.5,\"highest_peak\":99.5,"
         "\"percentiles\":[{\"n\":50,\"value\":71.998291015625}]}\n"},
        // The record at 2 seeds the span: its maximum counts, its peak and level do not. The
        // percentiles take records 2 and 3 (75.5 and 72.0): L50 is the first guess, L90 eight
        // halvings of 1.75 downwards.
        // All-equal values (one record) have no percentile.
        {"--from 2 --to 3 --json --percentile 50 --percentile 90",
         "{\"ok\":true,\"leq\":60.5,\"highest_level\":75.5,\"highest_peak\":95,"
         "\"percentiles\":[{\"n\":50,\"value\":73.75},{\"n\":90,\"value\":72.0068359375}]}\n"},
        {"--from 3 --json --percentile 50",
         "{\"ok\":true,\"leq\":60.5,\"highest_level\":72,\"highest_peak\":-200,"
         "\"percentiles\":[{\"n\":50,\"value\":-1}]}\n"},
        {"--to 2 --json",
         "{\"ok\":true,\"leq\":58.5,\"highest_level\":75.5,\"highest_peak\":99.5,"
         "\"percentiles\":[]}\n"},
        {"--from 0 --to 3 --json",
         "{\"ok\":false,\"leq\":0,\"highest_level\":-200,\"highest_peak\":-200,"
         "\"percentiles\":[]}\n"},
        {"--from 2 --to 2 --percentile 50",
         "Span:          2 s to 2 s\nLeq:           58.5 dB\nHighest level: 75.5 dB\n"
         "Highest peak:  -200 dB\nL50:             ---\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = Run("stats '" + path + "' " + c.options);
        EXPECT_EQ(run.status, 0) << c.options << ": " << run.err;
        EXPECT_EQ(run.out, c.expected) << c.options;
    }
}

// A log of one-second records with a 74-s outage after record 20 and two overloaded records,
// started at 2023-11-14 22:13:20 UTC.
TEST_F(CliContractTest, CoverageNamesTheGapsInJsonAndText)
{
    LeqFixtureBuilder builder(kLogVersion43);
    builder.StartTime(1700000000).InfoF64(1168, 1.0);
    for (std::uint32_t t = 1; t <= 100; ++t) {
        // Leaves out seconds 21 to 94, which are 74 records; 20 before and 6 after them remain,
        // hence 26 measured seconds of 100.
        if (t > 20 && t < 95) {
            continue;
        }
        FixtureRecord r;
        r.time = t;
        r.overload = (t == 3 || t == 96) ? 1 : 0;
        builder.Add(r);
    }
    const std::string path = builder.WriteTo(dir.File("outage.leq"));

    // A record stands for the second that ends at its time. The one at 95 covers 94 to 95, so the
    // gap runs from 20 to 94 and not to 95.
    CliRun run = Run("coverage '" + path + "' --json");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"from\":0,\"to\":100,\"span\":100,\"interval\":1,\"measured\":26,"
              "\"overload\":2,\"measured_percent\":26,"
              "\"gaps\":[{\"from\":20,\"to\":94,\"length\":74}]}\n");

    // A span that starts inside the gap trims it to 90 to 94. Six records of ten seconds are left,
    // 60 %, and of the two overloads only the one at 96 falls within. The clock times are the log
    // start plus the seconds: 22:13:20 and 90 s make 22:14:50.
    run = Run("coverage '" + path + "' --from 90 --to 100");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "Span:     90 s to 100 s (10 s)\n"
              "Measured: 6.0 s (60.00 %)\n"
              "Overload: 1.0 s\n"
              "Gaps:     1 longer than 1 s\n"
              "  2023-11-14 22:14:50 to 2023-11-14 22:14:54 (90.0 s to 94.0 s): 4.0 s\n");

    // Without a file the command ends with status 1 and points to its own help, not to the general
    // one.
    run = Run("coverage");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.err,
        "quorvant-cli: coverage: needs one FILE.leq\nTry 'quorvant-cli help coverage' for more.\n");
}

TEST_F(CliContractTest, VerifyNamesTheCorrectionChangeThatRewroteALog)
{
    const std::string path = dir.File("corrected.leq");
    // Builds a sealed log at this path whose corrections were changed afterwards, and keeps the
    // key it was sealed with, so that the fingerprint can be expected in the output.
    const test::SealedLiveLog recorded(path);
    const std::string fingerprint = seal::KeyFingerprint(recorded.key.publicKey);
    const std::string note =
        "rewritten by a correction change at 2023-11-15 12:23 (UTC) by quorvant-test 1.0: Leq "
        "correction 0.0 to 1.5 dB, level correction 0.0 to -0.5 dB";
    // A change of corrections that the seal knows about leaves the log intact and the status 0; it
    // is told as an indented note below the verdict.
    CliRun run = Run("verify '" + path + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Sealed: intact, key " + fingerprint + "\n  " + note + "\n");
    run = Run("verify '" + path + "' --json");
    EXPECT_EQ(run.status, 0) << run.err;
    // The JSON carries the same event twice: as separate fields with an ISO time and plain numbers
    // for programs, and as the sentence the readable form prints.
    EXPECT_NE(run.out.find("\"verdict\":\"intact\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"events\":[{\"kind\":\"correction change\",\"time_utc\":"
                           "\"2023-11-15T12:23:00Z\",\"program\":\"quorvant-test 1.0\","
                           "\"leq_correction_from\":0,\"leq_correction_to\":1.5,"
                           "\"level_correction_from\":0,\"level_correction_to\":-0.5,"
                           "\"note\":\"" +
                           note + "\"}]}"),
              std::string::npos)
        << run.out;
}

TEST_F(CliContractTest, VerifyTellsIntactAlteredAndUnsealedByStatusAndJson)
{
    LeqFixtureBuilder builder(kLogVersion43);
    for (std::uint32_t t = 1; t <= 5; ++t) {
        FixtureRecord r;
        r.time = t;
        builder.Add(r);
    }
    const std::string path = builder.WriteTo(dir.File("sealed.leq"));
    seal::SealKeyPair key;
    std::string error;
    // Creating the key also leaves the public half beside it as "station.key.pub", which the first
    // verify call is given.
    ASSERT_TRUE(seal::LoadOrCreateSealKey(dir.File("station.key"), key, error)) << error;
    {
        // The log is complete before the sealer begins, so Begin and Finish between them seal the
        // five records already in the file. The block ends the sealer's life before the command
        // reads the log.
        seal::CLogSealer sealer(key);
        ASSERT_TRUE(sealer.Begin(path, error)) << error;
        ASSERT_TRUE(sealer.Finish(error)) << error;
    }
    const std::string fingerprint = seal::KeyFingerprint(key.publicKey);

    // The complete JSON of an intact log: no bad record is null and not a number, and the list of
    // events is there even when empty.
    CliRun run = Run("verify '" + path + "' --key '" + dir.File("station.key.pub") + "' --json");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"verdict\":\"intact\",\"first_bad_record\":null,"
              "\"header_altered\":false,\"unsealed_records\":0,\"fingerprint\":\"" +
                  fingerprint + "\",\"reason\":\"every record is sealed\",\"events\":[]}\n");
    run = Run("verify '" + path + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "Sealed: intact, key " + fingerprint + "\n");

    // The bytes stay in memory, so the same XOR further down undoes the change and gives back the
    // sealed content.
    std::string bytes = ReadWhole(path);
    bytes[bytes.size() - 59 + 12] ^= 0x10;  // the level of the last record
    // The stream is a temporary and is closed at the end of the statement, so the altered log is
    // on disk before the command is run.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    run = Run("verify '" + path + "' --json");
    // Status 9 is the verdict "altered". Records are counted from 0, so the last of the five is
    // named as record 4.
    EXPECT_EQ(run.status, 9);
    EXPECT_NE(run.out.find("\"verdict\":\"altered\",\"first_bad_record\":4,"), std::string::npos)
        << run.out;
    run = Run("verify '" + path + "'");
    EXPECT_EQ(run.out,
              "Sealed: altered: record 4 differs from what was sealed, key " + fingerprint + "\n");

    // Without any seal the verdict is "unsealed" with status 8, kept apart from an altered log
    // even when a fingerprint is asked for.
    run = Run("verify '" + PlainLog() + "' --fingerprint " + fingerprint);
    EXPECT_EQ(run.status, 8);
    EXPECT_EQ(run.out, "Sealed: unsealed: the log has no seal\n");

    // Flips the same bit back: from here on the log is intact, and only the fingerprint asked for
    // decides the outcome.
    bytes[bytes.size() - 59 + 12] ^= 0x10;
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    // An intact seal made with another key than the one named counts as a failed check, with the
    // same status as an altered log.
    run = Run("verify '" + path + "' --fingerprint 0000:1111");
    EXPECT_EQ(run.status, 9);
    // Leaves out the fifth character, the colon after the first group: a fingerprint typed without
    // it must still match.
    run = Run("verify '" + path + "' --fingerprint " + fingerprint.substr(0, 4) +
              fingerprint.substr(5));
    EXPECT_EQ(run.status, 0) << run.out;

    // The option stands last with nothing after it. That is a wrong call with status 1, whereas a
    // log that cannot be opened gives 2 and the system's reason.
    run = Run("verify '" + path + "' --key");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(
        run.err,
        "quorvant-cli: verify: --key needs FILE.pub\nTry 'quorvant-cli help verify' for more.\n");
    run = Run("verify '" + dir.File("missing.leq") + "'");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "quorvant-cli: " + dir.File("missing.leq") + ": No such file or directory\n");
}

TEST_F(CliContractTest, FailuresExitWithTheirStatusAndOneLine)
{
    // A log with a valid header and no records: it can be opened, but there is nothing in it to
    // report.
    const std::string empty = LeqFixtureBuilder(kLogVersion43).WriteTo(dir.File("empty.leq"));
    test::WriteBytes(dir.File("garbage.leq"), std::vector<std::uint8_t>(100, 0x42));
    // A command line, its exit status and the complete error text. Status 1 stands for a wrong
    // call and 2 for a log that cannot be used.
    struct Case {
        std::string args;
        int status;
        std::string err;
    };
    // The last case gives the empty log together with a bad number and expects status 1: the
    // options are judged before the log is loaded. A command that is not known refers to the
    // general help, since it has none of its own.
    const Case cases[] = {
        {"info '" + dir.File("missing.leq") + "' --json", 2, "Failed to open the logfile!\n"},
        {"dump '" + dir.File("garbage.leq") + "'", 2, "Failed to open the logfile!\n"},
        {"stats '" + empty + "' --json", 2, "The logfile contained no data!\n"},
        {"info", 1,
         "quorvant-cli: info: needs one FILE.leq\nTry 'quorvant-cli help info' for more.\n"},
        {"frobnicate x.leq", 1,
         "quorvant-cli: frobnicate: unknown command\nTry 'quorvant-cli help' for the commands.\n"},
        {"help frobnicate", 1,
         "quorvant-cli: frobnicate: unknown command\nTry 'quorvant-cli help' for the commands.\n"},
        {"stats '" + empty + "' --from x", 1,
         "quorvant-cli: stats: --from needs whole seconds since the log start, not 'x'\n"
         "Try 'quorvant-cli help stats' for more.\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_EQ(run.err, c.err) << c.args;
        EXPECT_EQ(run.out, "") << c.args;
    }
}

// The command names that `quorvant-cli help` lists, read from its own output so that a new
// command without help of its own shows up here.
std::vector<std::string> ListedCommands(const std::string& help)
{
    std::vector<std::string> names;
    // Starts at the heading, whose own line is read and dropped next. Without the heading substr
    // throws, so a changed help text fails the test instead of giving an empty list.
    std::istringstream lines(help.substr(help.find("Commands:\n")));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && !line.empty()) {
        // A command stands after exactly two spaces; a line indented further continues the
        // description above it and is passed over. The first empty line ends the list.
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ') {
            names.push_back(line.substr(2, line.find(' ', 2) - 2));
        }
    }
    return names;
}

// Every "--name" in a text, in order.
std::vector<std::string> OptionNamesIn(const std::string& text)
{
    std::vector<std::string> names;
    for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at + 2)) {
        std::size_t end = at + 2;
        // The cast is needed because isalnum is undefined for negative values, which a char
        // outside ASCII may have. A name ends at the first character that is neither a letter, a
        // digit nor a hyphen, such as the bracket in "[--json]".
        while (end < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-')) {
            ++end;
        }
        names.push_back(text.substr(at, end - at));
        // The loop goes on at + 2, so this makes the next search begin right behind the name;
        // hyphens within a name are not taken for a new option.
        at = end - 2;
    }
    return names;
}

TEST_F(CliContractTest, EveryCommandAnswersHelpWithEachOptionExitStatusAndAnExample)
{
    const CliRun overview = Run("help");
    ASSERT_EQ(overview.status, 0);
    EXPECT_EQ(Run("--help").out, overview.out);
    const std::vector<std::string> commands = ListedCommands(overview.out);
    // Guards the loops over this list: if the help were read wrongly and few names came out, the
    // checks below would pass without testing much.
    ASSERT_GE(commands.size(), 10u) << overview.out;
    for (const std::string& name : commands) {
        if (name == "help") {
            continue;
        }
        const CliRun help = Run("help " + name);
        EXPECT_EQ(help.status, 0) << name << ": " << help.err;
        EXPECT_EQ(help.err, "") << name;
        const std::string usagePrefix = "Usage: quorvant-cli " + name;
        ASSERT_EQ(help.out.rfind(usagePrefix, 0), 0u) << help.out;
        EXPECT_NE(help.out.find("\nExit status:\n   0  success"), std::string::npos) << help.out;
        // The example is looked for from its heading on, since the usage line at the top already
        // contains the command's name.
        const std::size_t example = help.out.find("\nExample:\n  ");
        ASSERT_NE(example, std::string::npos) << help.out;
        EXPECT_NE(help.out.find("quorvant-cli " + name + " ", example), std::string::npos)
            << help.out;
        // Each option of the usage line is explained on a line of its own.
        const std::string usage = help.out.substr(0, help.out.find('\n'));
        // The space after the name keeps a longer option from standing in for a shorter one that
        // begins the same way.
        for (const std::string& option : OptionNamesIn(usage)) {
            EXPECT_NE(help.out.find("\n  " + option + " "), std::string::npos)
                << name << " does not explain " << option;
        }
        // The same text after the command, wherever --help or -h stands.
        EXPECT_EQ(Run(name + " --help").out, help.out) << name;
        // A request for help wins over the other arguments: x.leq does not exist, and no error
        // about it may appear.
        EXPECT_EQ(Run(name + " x.leq -h").out, help.out) << name;
    }
}

TEST_F(CliContractTest, EveryCommandReportsAUsageErrorInOneForm)
{
    for (const std::string& name : ListedCommands(Run("help").out)) {
        if (name == "help") {
            continue;
        }
        // The files a command needs are left out as well, yet the error must name the unknown
        // option. Only the end of the error output is compared, because a graphics library may
        // write a warning first.
        const CliRun run = Run(name + " --no-such-option");
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.out, "") << name;
        EXPECT_TRUE(EndsWith(run.err, "quorvant-cli: " + name +
                                          ": unknown option '--no-such-option'\n"
                                          "Try 'quorvant-cli help " +
                                          name + "' for more.\n"))
            << run.err;
    }
    // The help command is skipped in the loop and checked here by itself: two names are refused,
    // and it refers to the general list.
    const CliRun help = Run("help info dump");
    EXPECT_EQ(help.status, 1);
    EXPECT_EQ(
        help.err,
        "quorvant-cli: help: takes one command name\nTry 'quorvant-cli help' for the commands.\n");
}

// The simulator keeps the same convention: the reason after its name, status 1.
TEST_F(CliContractTest, TheSimulatorReportsAUsageErrorTheSameWay)
{
    // The simulator adds its usage text between the reason and the closing hint, so only the
    // beginning and the end are compared.
    const CliRun run = RunProgram(KESTREL_SIM_PATH, "--seed many");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("kestrel-sim: invalid value for --seed: many\nusage: kestrel-sim ", 0),
              0u)
        << run.err;
    EXPECT_TRUE(EndsWith(run.err, "Try 'kestrel-sim --help' for more.\n")) << run.err;
}

TEST_F(CliContractTest, FilesThatAreNotRegularAreRefusedAtOnce)
{
    // A FIFO nobody writes to blocked every command for ever; /dev/zero was read without end.
    const std::string fifo = dir.File("pipe.leq");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string out = dir.File("out");
    const std::string log = PlainLog();
    // 300 KiB are 307200 bytes, above the limit of 262144 that the message names.
    test::WriteBytes(dir.File("long.txt"), std::vector<std::uint8_t>(300 * 1024, 'a'));
    struct Case {
        std::string args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {"info '" + fifo + "'", 2, "Failed to open the logfile!\n"},
        {"dump '" + fifo + "'", 2, "Failed to open the logfile!\n"},
        {"stats '" + fifo + "'", 2, "Failed to open the logfile!\n"},
        {"export '" + fifo + "' '" + out + "'", 2, "Failed to open the logfile!\n"},
        {"plot '" + fifo + "' '" + out + "'", 2, "Failed to open the logfile!\n"},
        {"export '" + log + "' '" + out + "' --comment-file /dev/zero", 1,
         "Cannot read the comment file /dev/zero: is not a regular file\n"},
        {"export '" + log + "' '" + out + "' --comment-file '" + fifo + "'", 1,
         "Cannot read the comment file " + fifo + ": is not a regular file\n"},
        {"export '" + log + "' '" + out + "' --comment-file '" + dir.File("long.txt") + "'", 1,
         "Cannot read the comment file " + dir.File("long.txt") +
             ": is larger than 262144 bytes\n"},
    };
    for (const Case& c : cases) {
        // timeout ends a command that hangs after ten seconds and returns 124, so a blocked read
        // shows up as a wrong status and does not stop the test run.
        const CliRun run = Run(c.args, "timeout 10 ");
        EXPECT_EQ(run.status, c.status) << c.args;
        EXPECT_TRUE(EndsWith(run.err, c.err)) << run.err;
    }
}

// The commands that need the graphics, network, SNMP or mail libraries run in a tools program
// installed beside quorvant-cli. A copy without it still reads logs, and a tools command then
// fails with the path it looked for instead of crashing or claiming success.
TEST_F(CliContractTest, WithoutItsToolsProgramLogsAreReadAndToolCommandsFailClearly)
{
    const std::string log = PlainLog();
    const std::string bin = dir.File("bin");
    ASSERT_EQ(mkdir(bin.c_str(), 0700), 0);
    const std::string alone = bin + "/quorvant-cli";
    // Copies the program alone into a directory of its own; copy_file keeps the permissions, so
    // the copy can be run.
    std::filesystem::copy_file(QUORVANT_CLI_PATH, alone);

    const CliRun info = RunProgram(alone, "info '" + log + "' --json");
    EXPECT_EQ(info.status, 0) << info.err;
    // The copy without its tools program must give exactly the output of the installed one.
    EXPECT_EQ(info.out, Run("info '" + log + "' --json").out);
    // The files and addresses named here need not exist: the tools program fails to start before
    // anything looks at them.
    for (const char* args : {"plot x.leq y.png", "monitor --device 127.0.0.1:1 --out z.leq",
                             "mail-test --smtp 127.0.0.1:1"}) {
        const CliRun tool = RunProgram(alone, args);
        EXPECT_EQ(tool.status, 3) << args;
        EXPECT_EQ(tool.out, "") << args;
        // The message begins with the directory of the copy, which shows that the tools program is
        // looked for beside the program that was started. The end then gives its name and the
        // system's reason.
        EXPECT_EQ(tool.err.rfind("quorvant-cli: cannot start " + dir.File(""), 0), 0u) << tool.err;
        EXPECT_TRUE(EndsWith(tool.err, "/quorvant-cli-tools: No such file or directory\n"))
            << tool.err;
    }
}

// Through the tools program a command keeps its own messages and exit status.
TEST_F(CliContractTest, ToolCommandsKeepTheirMessagesAndStatus)
{
    // The two calls cover both kinds of failure behind the tools program: a log that cannot be
    // opened, with status 2, and a wrong call, with status 1.
    const CliRun run = Run("plot '" + dir.File("missing.leq") + "' '" + dir.File("g.png") + "'");
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(EndsWith(run.err, "Failed to open the logfile!\n")) << run.err;
    const CliRun usage = Run("report");
    EXPECT_EQ(usage.status, 1);
    EXPECT_TRUE(EndsWith(usage.err,
                         "quorvant-cli: report: needs IN.leq and OUT.pdf\n"
                         "Try 'quorvant-cli help report' for more.\n"))
        << usage.err;
}

// Every output (a picture, a week's text export streamed in blocks) replaces the older file only
// when it is complete.
TEST_F(CliContractTest, OutputsOntoAFullDiskKeepTheOlderFileAndFail)
{
    // The small disk needs a mount, which an ordinary user may make only inside a user and mount
    // namespace of his own. Where the system does not allow that, the test is skipped and not
    // failed.
    if (std::system("unshare -rm true 2>/dev/null") != 0) {
        GTEST_SKIP() << "no private mount namespace for a small tmpfs on this machine";
    }
    const std::string log = PlainLog();
    struct Case {
        const char* command;
        const char* output;
        std::string message;
    };
    const std::string disk = dir.File("disk");
    // One command that writes a picture and one that writes text; each must fail with its own
    // message but the same status 4.
    for (const Case& c : {Case{"plot", "graph.png", "Cannot write " + disk + "/graph.png\n"},
                          Case{"export", "table.txt", "Failed to export the log!\n"}}) {
        ASSERT_EQ(mkdir(disk.c_str(), 0700), 0);
        // 3000 bytes fit into one page, so the older file takes one of the two and the filler uses
        // up the rest, leaving no room for a new file beside it.
        const std::string older(3000, 'P');
        std::ofstream(dir.File("older"), std::ios::binary) << older;
        const std::string target = disk + "/" + c.output;
        // In the namespace: a tmpfs of two pages, the older file in one, a filler in the other.
        const std::string script =
            "mount -t tmpfs -o size=8k tmpfs '" + disk + "' || exit 9; cp '" + dir.File("older") +
            "' '" + target + "'; dd if=/dev/zero of='" + disk +
            "/fill' bs=1k 2>/dev/null; TZ=UTC '" + QUORVANT_CLI_PATH + "' " + c.command + " '" +
            log + "' '" + target + "' 2>'" + dir.File("stderr") + "'; status=\\$?; cp '" + target +
            "' '" + dir.File("after") + "'; ls -a '" + disk + "' > '" + dir.File("listing") +
            "'; exit \\$status";
        // The script stands in double quotes for the outer shell, so \$? and \$status are escaped
        // to be expanded by the inner one only. The file and the listing are copied out within the
        // script, because the tmpfs vanishes with the namespace. Exit status 9 is kept for a mount
        // that failed.
        const int raw = std::system(("unshare -rm sh -c \"" + script + "\"").c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << c.command;
        ASSERT_NE(WEXITSTATUS(raw), 9) << "tmpfs could not be mounted";
        EXPECT_EQ(WEXITSTATUS(raw), 4) << c.command;
        EXPECT_TRUE(EndsWith(ReadWhole(dir.File("stderr")), c.message)) << c.command;
        EXPECT_EQ(ReadWhole(dir.File("after")), older) << c.command;
        // The listing shows the older file and the filler alone, so an unfinished temporary file
        // would be noticed.
        EXPECT_EQ(ReadWhole(dir.File("listing")), ".\n..\nfill\n" + std::string(c.output) + "\n")
            << c.command;  // no leftovers
        // Seen from outside the namespace the directory was empty all along; it is removed so that
        // the next case can create it again.
        ASSERT_EQ(rmdir(disk.c_str()), 0);
    }
}

}  // namespace
}  // namespace quorvant

namespace quorvant {
namespace {

// Adds limit profiles to the fixture, so that the evaluate tests can use the same logs and the
// same way of running the program.
class EvaluateCliTest : public CliContractTest {
protected:
    std::string ProfileFile(const std::string& text)
    {
        // The name has spaces and letters outside ASCII, so each test also shows that such a path
        // gets through. It is the same at each call: a new profile replaces the one before, and a
        // test must be done with the first before it writes the second.
        const std::string path = dir.File("Grenzwerte für Säle.json");
        std::ofstream(path) << text;
        return path;
    }
};

TEST_F(EvaluateCliTest, JsonNamesEveryRuleAndExitsTenWhenALimitWasExceeded)
{
    // The profile starts with a comment line, which the reader has to accept although plain JSON
    // has none. The limits are set close to the log's values, so that some records lie above and
    // others below them.
    const std::string profile = ProfileFile(
        "// limits of a hall\n"
        "{\"name\": \"Säle\", \"rules\": [\n"
        " {\"name\": \"LAeq event\", \"metric\": \"LAeq\", \"window\": {\"kind\": \"whole\"},\n"
        "  \"limit\": 57, \"warning\": 56},\n"
        " {\"name\": \"LCeq 15 min\", \"metric\": \"LCeq\",\n"
        "  \"window\": {\"kind\": \"sliding\", \"seconds\": 900}, \"limit\": 100},\n"
        " {\"name\": \"LCpeak\", \"metric\": \"LCpeak\", \"window\": {\"kind\": \"record\"},\n"
        "  \"limit\": 95}]}\n");
    // With the correction the interval Leqs are 55.5, 58.5 and 60.5 dB. Their energy mean is 57.25
    // dB after two records and 58.62 after three, so limit 57 is exceeded from second 2 on. Of the
    // peaks 90, 99.5 and 95 only the second counts: a value equal to the limit does not exceed it.
    // The LCeq rule has no value and reports nulls.
    const CliRun run = Run("evaluate '" + PlainLog() + "' --profile '" + profile + "' --json");
    EXPECT_EQ(run.status, 10) << run.err;
    EXPECT_EQ(run.err, "");
    // The log's interval Leqs 55, 58 and 60 dB carry its Leq correction of 0.5 dB.
    EXPECT_EQ(run.out,
              "{\"profile\":\"Säle\",\"rules\":["
              "{\"name\":\"LAeq event\",\"metric\":\"LAeq\",\"window\":{\"kind\":\"whole\"},"
              "\"limit\":57,\"warning\":56,\"measured\":true,\"max\":58.62,\"max_time\":3,"
              "\"above_limit\":2,\"above_warning\":2,\"episodes\":["
              "{\"level\":\"warning\",\"first\":2,\"last\":3,\"peak\":58.62,\"peak_time\":3},"
              "{\"level\":\"limit\",\"first\":2,\"last\":3,\"peak\":58.62,\"peak_time\":3}]},"
              "{\"name\":\"LCeq 15 min\",\"metric\":\"LCeq\","
              "\"window\":{\"kind\":\"sliding\",\"seconds\":900},\"limit\":100,\"warning\":null,"
              "\"measured\":false,\"max\":null,\"max_time\":null,\"above_limit\":0,"
              "\"above_warning\":0,\"episodes\":[]},"
              "{\"name\":\"LCpeak\",\"metric\":\"LCpeak\",\"window\":{\"kind\":\"record\"},"
              "\"limit\":95,\"warning\":null,\"measured\":true,\"max\":99.5,\"max_time\":2,"
              "\"above_limit\":1,\"above_warning\":0,\"episodes\":["
              "{\"level\":\"limit\",\"first\":2,\"last\":2,\"peak\":99.5,\"peak_time\":2}]}]}\n");

    // The readable form must agree with the JSON: the same status 10, the rule without a value
    // named as not measured, and one closing line with the overall answer.
    const CliRun text = Run("evaluate '" + PlainLog() + "' --profile '" + profile + "'");
    EXPECT_EQ(text.status, 10) << text.err;
    EXPECT_NE(text.out.find("LCeq 15 min (LCeq, sliding 900 s): not measured\n"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("  limit episode 2 s ("), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Limit exceeded: yes\n"), std::string::npos) << text.out;
}

TEST_F(EvaluateCliTest, EachFailureHasItsStatusAndReason)
{
    const std::string log = PlainLog();
    // A limit of 120 lies far above the log's highest level of 75.5, so this profile gives status
    // 0 and the failures below cannot come from an exceeded limit.
    const std::string quiet = ProfileFile(
        "{\"name\": \"q\", \"rules\": [{\"name\": \"Lmax\", \"metric\": \"Lmax\",\n"
        " \"window\": {\"kind\": \"record\"}, \"limit\": 120}]}");
    struct Case {
        std::string args;
        int status;
        std::string errStart;
    };
    const Case cases[] = {
        {"evaluate '" + log + "' --profile '" + quiet + "'", 0, ""},
        {"evaluate '" + dir.File("none.leq") + "' --profile '" + quiet + "'", 2,
         "Failed to open the logfile!"},
        {"evaluate '" + log + "' --profile no-such-profile", 1,
         "quorvant-cli: evaluate: no profile named \"no-such-profile\""},
        {"evaluate '" + log + "'", 1, "quorvant-cli: evaluate: a log file and --profile"},
        {"evaluate '" + log + "' --profile '" + quiet + "' --zoom 1:2", 1,
         "quorvant-cli: evaluate: unknown option '--zoom'\n"
         "Try 'quorvant-cli help evaluate' for more.\n"},
    };
    for (const Case& c : cases) {
        const CliRun run = Run(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        // Only the beginning of the error text is compared. The first case has an empty one, which
        // matches whatever is printed, so there the status alone is checked.
        EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u) << c.args << "\n" << run.err;
    }
    // Written only after the loop, since it replaces the profile that the cases above use. A
    // misspelled key is refused and not ignored, as the rule would otherwise silently lose its
    // limit; the message leads to it with the line and the rule's index, counted from 0.
    const std::string broken = ProfileFile(
        "{\"name\": \"b\", \"rules\": [{\"name\": \"x\", \"metric\": \"Lmax\",\n"
        " \"window\": {\"kind\": \"record\"}, \"limt\": 120}]}");
    const CliRun run = Run("evaluate '" + log + "' --profile '" + broken + "'");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "quorvant-cli: evaluate: " + broken + ": line 2: rules[0]: unknown key \"limt\"\n");
}

// The shipped profiles are found by file name or by their own name, whatever the case.
TEST_F(EvaluateCliTest, ShippedProfilesAreFoundByName)
{
    const std::string log = PlainLog();
    // File names and display names are mixed here, some in another case than the profile itself
    // uses. The log stays below the limits of each, so a status other than 0 means the profile was
    // not found or not read.
    for (const char* name : {"din-15905-5", "DIN 15905-5", "sweden fohmfs 2014:15", "vienna",
                             "who-safe-listening-venues", "ch-v-nissg-under-16"}) {
        const CliRun run = Run("evaluate '" + log + "' --profile '" + name + "' --json");
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
        EXPECT_EQ(run.out.rfind("{\"profile\":", 0), 0u) << name;
    }
    // The commands quorvant-cli hands to its tools program find them the same way.
    const std::string pdf = dir.File("report.pdf");
    // For the report it is enough that the profile was accepted and that a file was written; its
    // content is not looked at here.
    const CliRun report = Run("report '" + log + "' '" + pdf + "' --profile din-15905-5");
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_TRUE(std::filesystem::exists(pdf));
}

}  // namespace
}  // namespace quorvant
