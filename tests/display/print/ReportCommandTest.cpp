// quorvant-cli report: the printed page as a PDF, its options and its exit statuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "GraphSampleLogs.h"
#include "LeqFixtureBuilder.h"
#include "PdfText.h"
#include "ReportTestSupport.h"
#include "SealedLiveLog.h"
#include "cli/ReportCommand.h"
#include "leq/CLeqFileWriter.h"
#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "leq/LogRecord.h"

namespace quorvant::test {
namespace {

// Runs the command in-process on a sample log of 1800 s. SetUp() writes the log but only names the
// target, so a PDF at that path is there only if a test or the command made it.
class ReportCommand : public ::testing::Test {
protected:
    void SetUp() override
    {
        log = folder.Path("concert.leq");
        ASSERT_TRUE(WriteSampleLog(MakeSampleLog(SampleShape::Concert, 1800, 2, kEvening), log));
        pdf = folder.Path("concert.pdf");
    }

    int Run(const std::vector<std::string>& arguments)
    {
        // Empties the stream first, so that after each run it holds the messages of that run alone
        // and can be compared whole.
        errors.str({});
        return RunReportCommand(arguments, errors);
    }

    TemporaryFolder folder;
    std::string log;
    std::string pdf;
    std::ostringstream errors;
};

TEST_F(ReportCommand, WritesThePrintedPageOfTheLogsGuideline)
{
    std::ofstream(folder.Path("comment.txt")) << "Measured at the mixing desk\n";
    // A file already at the target must be replaced by the report. The temporary stream is closed
    // at the end of the statement, so its content is on disk before the command runs.
    std::ofstream(pdf) << "an older report";
    ASSERT_EQ(Run({log, pdf, "--comment-file", folder.Path("comment.txt"), "--curves",
                   "max,session,period", "--percentile", "10"}),
              0)
        << errors.str();
    const std::string text = PdfText(pdf);
    for (const char* expected :
         {"SPL/Leq Log", "Log Started:", "Results:", "Final LAeq:", "British", "Period LAeq",
          "Comment:", "Measured at the mixing desk", "Log Duration:", "30m00s"}) {
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
    }
    EXPECT_NE(CommandOutput("pdfinfo '" + pdf + "'").find("pts (A4)"), std::string::npos);
    // Nothing is left beside the report but the files that were there.
    EXPECT_EQ(folder.Names(),
              (std::vector<std::string>{"comment.txt", "concert.leq", "concert.pdf"}));
}

TEST_F(ReportCommand, PaperSizeOrientationAndZoomFollowTheOptions)
{
    ASSERT_EQ(Run({log, pdf, "--page", "letter", "--landscape", "--zoom", "600:1200"}), 0)
        << errors.str();
    // Letter is 8.5 by 11 inches, 612 by 792 points at 72 to the inch; landscape puts the long
    // side first.
    EXPECT_NE(CommandOutput("pdfinfo '" + pdf + "'").find("792 x 612 pts (letter)"),
              std::string::npos);
    std::string text = PdfText(pdf);
    // The zoom of 600 s is widened by 11 s on either side, which makes 622 s.
    EXPECT_NE(text.find("10m22s"), std::string::npos) << text;
    EXPECT_EQ(text.find("Address:"), std::string::npos) << "landscape is compact";

    // With both options given, the whole log wins over the zoom: 1800 s is 30m00s. Leaving out
    // --landscape brings the address back.
    ASSERT_EQ(Run({log, pdf, "--zoom", "600:1200", "--whole-log"}), 0) << errors.str();
    text = PdfText(pdf);
    EXPECT_NE(text.find("30m00s"), std::string::npos) << text;
    EXPECT_NE(text.find("Address:"), std::string::npos);
}

TEST_F(ReportCommand, ExitStatusesAreThoseOfTheExport)
{
    // Each line has one thing wrong: no target, an unknown paper, a zoom that ends before it
    // starts, a percentile of 100, an unknown curve among valid ones, an unknown option, and a
    // comment file that does not exist.
    const std::vector<std::vector<std::string>> usage = {
        {log},
        {log, pdf, "--page", "a5"},
        {log, pdf, "--zoom", "50:20"},
        {log, pdf, "--percentile", "100"},
        {log, pdf, "--curves", "max,loud"},
        {log, pdf, "--tab"},
        {log, pdf, "--comment-file", folder.Path("no-such-comment.txt")},
    };
    for (const auto& arguments : usage) {
        EXPECT_EQ(Run(arguments), 1) << arguments.back();
        EXPECT_FALSE(errors.str().empty()) << arguments.back();
    }

    // Status 2 is for a log that cannot be opened or holds no records, status 4 for a target that
    // cannot be written. The messages are compared whole, line end included.
    EXPECT_EQ(Run({folder.Path("missing.leq"), pdf}), 2);
    EXPECT_EQ(errors.str(), "Failed to open the logfile!\n");
    const std::string empty = folder.Path("empty.leq");
    ASSERT_TRUE(WriteLeqFile(empty, Header(kEvening), Info(0), std::vector<LogRecord>{}));
    EXPECT_EQ(Run({empty, pdf}), 2);
    EXPECT_EQ(errors.str(), "The logfile contained no data!\n");

    EXPECT_EQ(Run({log, folder.Path("no/such/folder/out.pdf")}), 4);
    EXPECT_EQ(errors.str(), "Failed to export the log!\n");
    // A folder in the target's place is left as it is.
    const std::string taken = folder.Path("taken.pdf");
    std::filesystem::create_directory(taken);
    EXPECT_EQ(Run({log, taken}), 4);
    EXPECT_TRUE(std::filesystem::is_directory(taken));
    // The failed runs above that named this target must not have left anything there, not even an
    // empty file.
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

}  // namespace
}  // namespace quorvant::test

namespace quorvant::test {
namespace {

// With a limit profile the page gains a compliance box under the report: a line a rule with its
// highest value, its limit and its episodes; the comment follows below it. Without one the page
// has none.
TEST_F(ReportCommand, AProfileAddsItsComplianceBoxAboveTheComment)
{
    const std::string profile = folder.Path("Säle.json");
    // One rule for each outcome: a limit of 50 dB that the concert exceeds throughout, a metric
    // the log does not hold, and a limit of 200 dB that is never reached.
    std::ofstream(profile)
        << "{\"name\": \"Säle\", \"source\": \"test\", \"rules\": [\n"
           " {\"name\": \"LAeq 10 min\", \"metric\": \"LAeq\",\n"
           "  \"window\": {\"kind\": \"sliding\", \"seconds\": 600}, \"limit\": 50},\n"
           " {\"name\": \"LCeq event\", \"metric\": \"LCeq\", \"window\": {\"kind\": \"whole\"},\n"
           "  \"limit\": 100},\n"
           " {\"name\": \"LCpeak\", \"metric\": \"LCpeak\", \"window\": {\"kind\": \"record\"},\n"
           "  \"limit\": 200}]}\n";
    std::ofstream(folder.Path("comment.txt")) << "Measured at the mixing desk\n";
    ASSERT_EQ(Run({log, pdf, "--profile", profile, "--comment-file", folder.Path("comment.txt")}),
              0)
        << errors.str();
    const std::string text = PdfText(pdf);
    const std::size_t box = text.find("Limits: Säle (test)");
    ASSERT_NE(box, std::string::npos) << text;
    EXPECT_NE(text.find("LAeq 10 min: highest "), std::string::npos) << text;
    // The concert never falls to 50 dB: one episode over the whole log.
    EXPECT_NE(text.find(" dB, limit 50 dB, 1 episode above the limit"), std::string::npos) << text;
    // A rule that cannot be evaluated keeps its line and says so, rather than vanishing from the
    // box or counting as kept.
    EXPECT_NE(text.find("LCeq event: not measured"), std::string::npos) << text;
    EXPECT_NE(text.find("limit 200 dB, 0 episodes above the limit"), std::string::npos) << text;
    EXPECT_GT(text.find("Measured at the mixing desk"), box);

    ASSERT_EQ(Run({log, pdf}), 0) << errors.str();
    EXPECT_EQ(PdfText(pdf).find("Limits:"), std::string::npos);

    std::ofstream(profile) << "{\"name\": \"x\", \"rules\": [{\"name\": \"a\",\n \"metric\": 1}]}";
    EXPECT_EQ(Run({log, pdf, "--profile", profile}), 1);
    EXPECT_NE(errors.str().find("line 2: rules[0].metric: must be a text"), std::string::npos)
        << errors.str();
}

std::size_t Count(const std::string& text, const std::string& part)
{
    std::size_t count = 0;
    // Moves on by one character after each match, so overlapping matches would count too. "Gap "
    // cannot overlap itself.
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The seal's verdict and the coverage close the page, after the comment.
TEST_F(ReportCommand, StatesTheSealsVerdictAndTheCoverage)
{
    const std::string sealed = folder.Path("sealed.leq");
    // The object writes the sealed log to the path and has to stay alive for its key, whose
    // fingerprint the page must show.
    const SealedLiveLog recorded(sealed);
    ASSERT_EQ(Run({sealed, pdf}), 0) << errors.str();
    std::string text = PdfText(pdf);
    EXPECT_NE(text.find("Seal and Coverage:"), std::string::npos) << text;
    EXPECT_NE(text.find("Sealed: intact, key " + seal::KeyFingerprint(recorded.key.publicKey)),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("rewritten by a correction change at 2023-11-15 12:23 (UTC)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Coverage: measured 10s of 10s (100.00 %), overload 00s, 0 gaps"),
              std::string::npos)
        << text;

    std::ifstream file(sealed, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    file.close();
    // Flips one bit in byte 12 of the eighth record, keeping the file's length. Seven records are
    // skipped after the header and the info record, and the page counts from 0, so it reports
    // record 7.
    bytes[sizeof(LogHeader) + sizeof(LogInfoRecord) + 7 * sizeof(LogRecord) + 12] ^= 0x08;
    std::ofstream(sealed, std::ios::binary | std::ios::trunc) << bytes;
    // An altered log still gives a report with status 0; the finding stands on the page and not in
    // the exit status.
    ASSERT_EQ(Run({sealed, pdf}), 0) << errors.str();
    EXPECT_NE(PdfText(pdf).find("Altered at record 7"), std::string::npos);

    std::ofstream(folder.Path("comment.txt")) << "Measured at the mixing desk\n";
    ASSERT_EQ(Run({log, pdf, "--comment-file", folder.Path("comment.txt")}), 0) << errors.str();
    text = PdfText(pdf);
    const std::size_t block = text.find("Seal and Coverage:");
    ASSERT_NE(block, std::string::npos) << text;
    EXPECT_GT(block, text.find("Measured at the mixing desk"));
    // Searching from the block's heading onwards makes sure that the verdict and the coverage
    // belong to this block.
    EXPECT_NE(text.find("Not sealed", block), std::string::npos) << text;
    EXPECT_NE(text.find("(100.00 %), overload 00s, 0 gaps", block), std::string::npos) << text;
}

// Every gap is listed, those the page has no room for on a further page.
TEST_F(ReportCommand, GapsThePageHasNoRoomForGoOnAFurtherPage)
{
    LeqFixtureBuilder builder(kLogVersion43);
    builder.StartTime(kEvening).InfoF64(1168, 1.0);
    constexpr std::uint32_t kGaps = 150;
    // Records at 1, 4, 7 and so on up to 451 are 151 records, with two seconds missing between
    // neighbours: 150 gaps.
    for (std::uint32_t t = 1; t <= 3 * kGaps + 1; t += 3) {
        FixtureRecord record;
        record.time = t;
        builder.Add(record);
    }
    const std::string gappy = builder.WriteTo(folder.Path("gappy.leq"));
    ASSERT_EQ(Run({gappy, pdf}), 0) << errors.str();
    const std::string text = PdfText(pdf);
    // The capital letter and the blank matter: the summary line says "150 gaps" and is not
    // counted.
    EXPECT_EQ(Count(text, "Gap "), kGaps) << text;
    EXPECT_NE(text.find(std::to_string(kGaps) + " gaps"), std::string::npos) << text;
    // pdftotext ends each page with a form feed, so the first one marks where page 1 stops.
    const std::size_t secondPage = text.find('\f');
    ASSERT_NE(secondPage, std::string::npos);
    EXPECT_NE(text.find("Gap ", secondPage), std::string::npos) << "the rest on page 2";
    EXPECT_LT(text.find("Gap "), secondPage) << "the first on the page itself";
}

}  // namespace
}  // namespace quorvant::test
