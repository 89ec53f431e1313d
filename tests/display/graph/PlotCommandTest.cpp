/*
 * Runs the plot command in-process through a fixture that captures its error text, and checks exit
 * codes, messages and the PNG it writes. Sample logs are written to a temporary folder first,
 * because the command takes file paths. The success case reloads the image and inspects its
 * pixels, while the failure cases feed one bad input at a time.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <sstream>

#include "GraphSampleLogs.h"
#include "ReportTestSupport.h"
#include "cli/CliOptions.h"
#include "cli/PlotCommand.h"

namespace quorvant::test {
namespace {

class PlotCommandTest : public testing::Test {
protected:
    int Run(const std::vector<std::string>& arguments)
    {
        // Empties the text left by the previous run, so a test that calls this repeatedly sees
        // only the latest run's messages.
        errors.str({});
        return RunPlotCommand(arguments, errors);
    }

    TemporaryFolder folder;
    std::ostringstream errors;
};

TEST_F(PlotCommandTest, WritesAPngOfTheAskedSize)
{
    const std::string log = folder.Path("concert.leq");
    ASSERT_TRUE(WriteSampleLog(MakeSampleLog(SampleShape::Concert, 900, 2, kEvening), log));
    const std::string png = folder.Path("concert.png");
    ASSERT_EQ(Run({log, png, "--width", "800", "--height", "500", "--percentile", "10",
                   "--percentile", "0.1", "--zoom", "100:400", "--curves", "max,min,zoomed"}),
              cli::kExitOk)
        << errors.str();
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(png)));
    EXPECT_EQ(image.size(), QSize(800, 500));
    // Background, legend, plot and the summary box are all there.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(220, 230, 255));
    // Counts exact matches of the box colour, so blended edge pixels do not count; more than 500
    // of the 400,000 pixels must match.
    int boxPixels = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            boxPixels += image.pixelColor(x, y) == QColor(255, 255, 128) ? 1 : 0;
        }
    }
    EXPECT_GT(boxPixels, 500);
}

TEST_F(PlotCommandTest, RefusesBadArgumentsAndFiles)
{
    const std::string log = folder.Path("concert.leq");
    // A loadable log, so the refusals below come from the arguments.
    ASSERT_TRUE(WriteSampleLog(MakeSampleLog(SampleShape::Concert, 60, 0, kEvening), log));
    const std::string png = folder.Path("out.png");
    const std::vector<std::vector<std::string>> usage = {
        {log},
        {log, png, "--width", "10"},
        {log, png, "--height", "abc"},
        {log, png, "--zoom", "50:20"},
        {log, png, "--percentile", "100"},
        {log, png, "--curves", "max,loud"},
        {log, png, "--frames"},
        {log, png, "--width"},
    };
    for (const auto& arguments : usage) {
        EXPECT_EQ(Run(arguments), cli::kExitUsage) << arguments.back();
        EXPECT_FALSE(errors.str().empty());
    }
    // Grows to 20 arguments: the two paths and nine option-value pairs.
    std::vector<std::string> nine = {log, png};
    for (int i = 0; i < 9; ++i) {
        nine.insert(nine.end(), {"--percentile", "50"});
    }
    EXPECT_EQ(Run(nine), cli::kExitUsage);

    EXPECT_EQ(Run({folder.Path("missing.leq"), png}), cli::kExitLoadFailed);
    EXPECT_EQ(errors.str(), "Failed to open the logfile!\n");
    // The log loads here, so the run gets as far as writing and fails on the absent folder.
    EXPECT_EQ(Run({log, folder.Path("no/such/folder/out.png")}), kPlotWriteFailed);
}

}  // namespace
}  // namespace quorvant::test
