// quorvant-cli report: the printed page as a PDF, its options and its exit statuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "GraphSampleLogs.h"
#include "PdfText.h"
#include "ReportTestSupport.h"
#include "cli/ReportCommand.h"
#include "leq/CLeqFileWriter.h"

namespace quorvant::test {
namespace {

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
    EXPECT_NE(CommandOutput("pdfinfo '" + pdf + "'").find("792 x 612 pts (letter)"),
              std::string::npos);
    std::string text = PdfText(pdf);
    EXPECT_NE(text.find("10m22s"), std::string::npos) << text;
    EXPECT_EQ(text.find("Address:"), std::string::npos) << "landscape is compact";

    ASSERT_EQ(Run({log, pdf, "--zoom", "600:1200", "--whole-log"}), 0) << errors.str();
    text = PdfText(pdf);
    EXPECT_NE(text.find("30m00s"), std::string::npos) << text;
    EXPECT_NE(text.find("Address:"), std::string::npos);
}

TEST_F(ReportCommand, ExitStatusesAreThoseOfTheExport)
{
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
    EXPECT_FALSE(std::filesystem::exists(pdf));
}

}  // namespace
}  // namespace quorvant::test
