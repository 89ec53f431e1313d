#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "report/FixedNumberText.h"
#include "report/TextRows.h"

namespace quorvant {
namespace {

std::string Printf(double value, int precision)
{
    char text[512];
    std::snprintf(text, sizeof text, precision == 0 ? "%.0f" : "%.1f", value);
    return text;
}

std::string Fixed(double value, int precision)
{
    std::string text;
    AppendFixed(text, value, precision);
    return text;
}

// Halfway cases, signed zeros, the not-recorded markers and values beyond the fast path.
TEST(FixedNumberText, MatchesPrintfOnEdgeValues)
{
    const double values[] = {0.0,     -0.0,  0.05,   0.25,   0.75,      1.25,     2.5,
                             -0.04,   -0.25, -2.5,   65.25f, 99.95f,    -255.0,   -200.0,
                             379.99f, 1e15,  -3e38f, 1e300,  0.1 + 0.2, 1.0 / 3.0};
    for (const double value : values) {
        for (const int precision : {0, 1}) {
            EXPECT_EQ(Fixed(value, precision), Printf(value, precision))
                << value << " with precision " << precision;
        }
    }
}

TEST(FixedNumberText, MatchesPrintfOnNonFiniteValues)
{
    const double values[] = {std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()};
    for (const double value : values) {
        EXPECT_EQ(Fixed(value, 1), Printf(value, 1));
    }
}

// Every level a log can hold is a float; a sweep over their range catches rounding slips.
TEST(FixedNumberText, MatchesPrintfOnRandomLevels)
{
    std::mt19937 generator(20240514);
    std::uniform_real_distribution<float> levels(-300.0f, 300.0f);
    std::uniform_real_distribution<double> means(-300.0, 300.0);
    for (int i = 0; i < 200000; ++i) {
        const double level = levels(generator);
        const double mean = means(generator);
        ASSERT_EQ(Fixed(level, 1), Printf(level, 1)) << level;
        ASSERT_EQ(Fixed(level, 0), Printf(level, 0)) << level;
        ASSERT_EQ(Fixed(mean, 1), Printf(mean, 1)) << mean;
    }
}

TEST(FixedNumberText, PadsShortCellsAndLeavesLongOnes)
{
    std::string row = "ab";
    const std::size_t start = row.size();
    row += "123";
    PadTo(row, start, 6);
    EXPECT_EQ(row, "ab123   ");
    const std::size_t next = row.size();
    row += "1234567";
    PadTo(row, next, 6);
    EXPECT_EQ(row, "ab123   1234567");
}

// A cell is the number then blanks to its width, written in place into room with text after it:
// through the common path or the general conversion, narrower or wider than the blanks written
// at a time, never beyond what it reports.
TEST(FixedNumberText, CellIsTheNumberPaddedToItsWidth)
{
    const double values[] = {0.0, -0.0, 65.25f, -255.0, 1.0 / 3.0, -3e38f, 1e300};
    for (const double value : values) {
        for (const int precision : {0, 1}) {
            for (const std::size_t width : {0u, 1u, 4u, 9u, 31u, 32u, 33u, 60u, 100u}) {
                std::string room(kFixedTextRoom + width, '#');
                const char* end = PutFixedCell(room.data(), value, precision, width);
                std::string expected = Printf(value, precision);
                PadTo(expected, 0, width);
                EXPECT_EQ(std::string(room.c_str(), end), expected)
                    << value << " " << precision << " " << width;
            }
        }
    }
}

TEST(FixedNumberText, RowsGrowAndPadAsTheStringWould)
{
    TextRows rows;
    std::string expected;
    for (int row = 0; row < 5000; ++row) {
        const std::size_t cellStart = rows.Size();
        rows.Append("23:59:59");
        rows.PadTo(cellStart, 11);
        char* at = rows.Room(kFixedTextRoom + 9);
        rows.Commit(PutFixedCell(at, row * 0.25, 1, 9));
        rows.Append("\r\n");
        expected += "23:59:59   " + Printf(row * 0.25, 1);
        PadTo(expected, expected.size() - Printf(row * 0.25, 1).size(), 9);
        expected += "\r\n";
    }
    EXPECT_EQ(rows.Text(), expected);
    rows.Clear();
    EXPECT_TRUE(rows.Text().empty());
}

}  // namespace
}  // namespace quorvant
