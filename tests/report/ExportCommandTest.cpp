/*
 * Runs the export command on log files in the fixture's folder and compares its exit code,
 * messages and output with what the page's writer gives for the same log. SetUp stores a log and
 * also loads it into the fixture, so the command reads the file while Export works on the loaded
 * copy. For a comparison to hold, page.options and page.zoom must be set to match the command's
 * arguments. Folder listings after a run show that neither partial nor temporary files stay
 * behind.
 */
#include "cli/ExportCommand.h"

#include <filesystem>
#include <fstream>

#include "ReportFixture.h"
#include "leq/CoverageText.h"
#include "report/ZoomState.h"

namespace quorvant::test {
namespace {

class ExportCommand : public ReportFixture {
protected:
    void SetUp() override
    {
        std::vector<LogRecord> records = SecondRecords(120);
        // Weather has to be in the records and flagged in the header, or --weather would have no
        // columns to add.
        for (LogRecord& record : records) {
            record.temperature = 12.0f;
            record.windDirection = 200.0f;
            record.windSpeed = 2.5f;
            record.humidity = 60.0f;
        }
        LogInfoRecord info = Info(kGuidelineBritish);
        info.guidelineParams.british.periodLength = 60;
        info.guidelineParams.british.rollingLength = 60;
        input = folder.Path("log.leq");
        Load(Header(kEvening, kLogFlagWeather), info, records, "log.leq");
    }

    int Run(std::vector<std::string> arguments)
    {
        // Emptied before each run, so the text compared afterwards comes from the latest run
        // alone.
        errors.str("");
        return RunExportCommand(arguments, errors);
    }

    std::string input;
    std::ostringstream errors;
};

// The command writes what the page's writer writes for the same log and choices.
TEST_F(ExportCommand, WritesTheGuidelineWritersExport)
{
    const std::string comment = folder.Path("comment.txt");
    // The unnamed stream is closed at the end of the statement, so the comment is on disk before
    // the command opens it.
    std::ofstream(comment, std::ios::binary) << "Line one\nLine \xC3\xA5 two\n";
    const std::string output = folder.Path("out.txt");
    ASSERT_EQ(Run({input, output, "--tab", "--interval", "30", "--weather", "--fahrenheit",
                   "--comment-file", comment}),
              kExportOk)
        << errors.str();
    // Same choices as the arguments above: weather, Fahrenheit and the comment as UTF-8. In the
    // export the two bytes C3 A5 become the single Windows-1252 byte E5, and the line feed becomes
    // CR LF.
    page.options = {true, true, "Line one\nLine \xC3\xA5 two\n"};
    EXPECT_EQ(ReadFile(output), Export({false, 30, true}));
    EXPECT_NE(ReadFile(output).find("Line \xE5 two\r\n"), std::string::npos);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"comment.txt", "log.leq", "out.txt"}));
}

TEST_F(ExportCommand, ZoomExportsTheVisibleRangeUnlessTheWholeLogIsAsked)
{
    const std::string zoomed = folder.Path("zoomed.txt");
    const std::string whole = folder.Path("whole.txt");
    ASSERT_EQ(Run({input, zoomed, "--zoom", "40:60"}), kExportOk) << errors.str();
    ASSERT_EQ(Run({input, whole, "--zoom", "40:60", "--whole-log"}), kExportOk);
    // The zoom stays set for both comparisons; only the request's first field decides whether it
    // counts.
    page.zoom = ZoomedView(log, 40.0, 60.0);
    EXPECT_EQ(ReadFile(zoomed), Export({true, 0, false}));
    EXPECT_EQ(ReadFile(whole), Export({false, 0, false}));
    // Without this, a --zoom that had no effect could go unnoticed.
    EXPECT_NE(ReadFile(zoomed), ReadFile(whole));
}

// Asked for, the coverage of the exported span follows the guideline's text, which stays as it
// is byte for byte; without --coverage nothing follows.
TEST_F(ExportCommand, CoverageFollowsTheEndOnlyWhenAsked)
{
    std::vector<LogRecord> records = SecondRecords(120);
    std::erase_if(records, [](const LogRecord& r) { return r.time > 50 && r.time <= 70; });
    // Indexes shift after the erase: 50 records remain before the gap, so index 50 is the record
    // at 71 s and index 90 the one at 111 s, inside the later zoom too.
    records[90].overload = 1;
    Load(Header(kEvening), Info(kGuidelineGeneric), records, "gap.leq");
    const std::string gap = folder.Path("gap.leq");
    const std::string output = folder.Path("gap.txt");
    ASSERT_EQ(Run({gap, output, "--coverage"}), kExportOk) << errors.str();
    const std::string exported = ReadFile(output);
    const std::string plain = Export();
    // The tail below is cut at plain.size(), which only makes sense once the start is known to
    // match.
    ASSERT_EQ(exported.substr(0, plain.size()), plain);
    EXPECT_EQ(plain.substr(plain.size() - 6), ";END\r\n");
    const std::string gapLine = "Gap " + CoverageClockText(log, 50.0) + " to " +
                                CoverageClockText(log, 70.0) + " (20s)\r\n";
    // Twenty of 120 seconds are missing: 100 / 120 = 83.33 %.
    EXPECT_EQ(exported.substr(plain.size()),
              ";COVERAGE\r\nCoverage: measured 01m40s of 02m00s (83.33 %), overload 01s, 1 "
              "gap\r\n" +
                  gapLine);

    ASSERT_EQ(Run({gap, output, "--coverage", "--zoom", "60:120"}), kExportOk) << errors.str();
    page.zoom = ZoomedView(log, 60.0, 120.0);
    const std::string zoomed = Export({true, 0, false});
    // The span counted is 60 to 120 s as asked for, so the gap is clipped to its last 10 s: 50 /
    // 60 = 83.33 %.
    EXPECT_EQ(ReadFile(output).substr(zoomed.size()),
              ";COVERAGE\r\nCoverage: measured 50s of 01m00s (83.33 %), overload 01s, 1 "
              "gap\r\nGap " +
                  CoverageClockText(log, 60.0) + " to " + CoverageClockText(log, 70.0) +
                  " (10s)\r\n");

    // Written over the earlier file, so leftover coverage lines would show here.
    ASSERT_EQ(Run({gap, output}), kExportOk) << errors.str();
    EXPECT_EQ(ReadFile(output), plain);
}

TEST_F(ExportCommand, LoadFailuresLeaveNoFile)
{
    const std::string output = folder.Path("out.txt");
    EXPECT_EQ(Run({folder.Path("missing.leq"), output}), kExportLoadFailed);
    EXPECT_EQ(errors.str(), "Failed to open the logfile!\n");
    const std::string empty = folder.Path("empty.leq");
    // A file that opens but holds no records must give its own message, not the one for a missing
    // file.
    ASSERT_TRUE(WriteLeqFile(empty, Header(kEvening), Info(0), std::vector<LogRecord>{}));
    EXPECT_EQ(Run({empty, output}), kExportLoadFailed);
    EXPECT_EQ(errors.str(), "The logfile contained no data!\n");
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"empty.leq", "log.leq"}));
}

TEST_F(ExportCommand, UnwritableOutputFailsWithoutLeavingAFile)
{
    EXPECT_EQ(Run({input, folder.Path("no-such-folder/out.txt")}), kExportFailed);
    EXPECT_EQ(errors.str(), "Failed to export the log!\n");
    // A folder in the way of the file: the temporary file is written, the rename fails.
    std::filesystem::create_directory(folder.Path("taken.txt"));
    // With a file inside, the folder cannot be replaced by the rename or cleared by a simple
    // remove.
    std::ofstream(folder.Path("taken.txt/keep"), std::ios::binary) << "keep";
    EXPECT_EQ(Run({input, folder.Path("taken.txt")}), kExportFailed);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"log.leq", "taken.txt"}));
}

TEST_F(ExportCommand, ReplacesAnEarlierExport)
{
    const std::string output = folder.Path("out.txt");
    std::ofstream(output, std::ios::binary) << "old";
    ASSERT_EQ(Run({input, output}), kExportOk);
    EXPECT_EQ(ReadFile(output), Export());
}

TEST_F(ExportCommand, RejectsMalformedArguments)
{
    // In order: no output, a second output, an option without its value, a negative number, a unit
    // after the number, reversed bounds, a single bound, a bound that is not a number and an
    // unknown option. NaN needs its own case because each ordering comparison with it is false, so
    // a test for reversed bounds alone would let it through.
    const std::vector<std::vector<std::string>> cases = {
        {input},
        {input, "a.txt", "b.txt"},
        {input, "out.txt", "--interval"},
        {input, "out.txt", "--interval", "-5"},
        {input, "out.txt", "--interval", "10s"},
        {input, "out.txt", "--zoom", "60:40"},
        {input, "out.txt", "--zoom", "40"},
        {input, "out.txt", "--zoom", "nan:40"},
        {input, "out.txt", "--colour"},
    };
    for (const auto& arguments : cases) {
        EXPECT_EQ(Run(arguments), kExportUsage) << arguments.back();
        EXPECT_FALSE(errors.str().empty());
    }
    // An unreadable comment file counts as a usage error, and the output must not have been
    // created by then.
    EXPECT_EQ(Run({input, folder.Path("out.txt"), "--comment-file", folder.Path("none")}),
              kExportUsage);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"log.leq"}));
}

}  // namespace
}  // namespace quorvant::test
