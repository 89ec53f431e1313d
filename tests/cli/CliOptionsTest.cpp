/*
 * Checks the command-line parser on one full `stats` line and on a table of bad lines, with the
 * real command table supplying each command's options through a lookup callback.
 */
#include <gtest/gtest.h>

#include "cli/CliCommands.h"

namespace quorvant::cli {
namespace {

// The result points into the found command, so it lives only as long as that command; null stands
// for an unknown name such as "frobnicate".
const OptionNames* OptionsOf(const std::string& command)
{
    const CliCommand* found = FindCommand(command);
    return found != nullptr ? &found->options : nullptr;
}

TEST(CliOptionsTest, StatsOptionsInAnyOrder)
{
    CliOptions options;
    std::string error;
    ASSERT_TRUE(ParseCommandLine({"stats", "--percentile", "90", "a.leq", "--to", "20", "--json",
                                  "--from", "5", "--percentile", "10.5"},
                                 OptionsOf, options, error))
        << error;
    EXPECT_EQ(options.command, "stats");
    EXPECT_EQ(options.arguments, std::vector<std::string>{"a.leq"});
    EXPECT_TRUE(options.json);
    EXPECT_EQ(options.from, 5u);
    EXPECT_EQ(options.to, 20u);
    // A repeated option adds a value, in the order given and unsorted.
    EXPECT_EQ(options.percentiles, (std::vector<double>{90.0, 10.5}));
}

TEST(CliOptionsTest, RefusesMalformedCommandLinesWithAReason)
{
    // "nan" needs its own case because it compares false with both range bounds.
    const std::vector<std::vector<std::string>> bad = {
        {},
        {"frobnicate", "a.leq"},
        {"dump", "a.leq", "--json"},
        {"stats", "a.leq", "--from"},
        {"stats", "a.leq", "--from", "-3"},
        {"stats", "a.leq", "--to", "12x"},
        {"stats", "a.leq", "--to", "99999999999"},
        {"stats", "a.leq", "--percentile", "101"},
        {"stats", "a.leq", "--percentile", "nan"},
        {"info", "a.leq", "--verbose"},
    };
    for (const auto& args : bad) {
        // Fresh per case, so an earlier message cannot satisfy the check below.
        CliOptions options;
        std::string error;
        EXPECT_FALSE(ParseCommandLine(args, OptionsOf, options, error)) << args.size();
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace quorvant::cli
