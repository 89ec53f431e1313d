/*
 * Checks the exact bytes CTextExportWriter puts on a stream: label padding or tabs, conversion
 * from UTF-8 to Windows-1252, and CR LF line ends. Each case uses a new writer on its own string
 * stream, so no output carries over.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "report/CTextExportWriter.h"

namespace quorvant {
namespace {

// Takes a plain function pointer, so the lambdas passed in cannot capture anything.
std::string Written(bool tab, void (*write)(CTextExportWriter&))
{
    std::ostringstream out;
    CTextExportWriter writer(out, tab);
    write(writer);
    return out.str();
}

TEST(TextExportWriter, PadsLabelsToTwentyFiveCharacters)
{
    EXPECT_EQ(Written(false, [](CTextExportWriter& w) { w.LabelLine("Event:", "Gala"); }),
              "Event:                   Gala\r\n");
    // 28 characters: no blank is added, the value follows directly.
    EXPECT_EQ(Written(false,
                      [](CTextExportWriter& w) {
                          w.LabelLine("National Standard/Guideline:", "<Unspecified>");
                      }),
              "National Standard/Guideline:<Unspecified>\r\n");
    EXPECT_EQ(Written(true, [](CTextExportWriter& w) { w.LabelLine("Event:", "Gala"); }),
              "Event:\tGala\r\n");
}

// "ä" is two bytes in UTF-8 but one character in the file: the padding counts characters.
TEST(TextExportWriter, WritesWindows1252AndCountsCharacters)
{
    // "Mätstart:" is 9 characters and gets 16 blanks; counting its 10 bytes would give 15.
    EXPECT_EQ(Written(false, [](CTextExportWriter& w) { w.LabelLine("Mätstart:", "20:00:00"); }),
              "M\xE4tstart:                20:00:00\r\n");
    // The expected text is split because a hex escape takes in every hex digit that follows:
    // "\xB0C" would be read as one number.
    EXPECT_EQ(Written(false, [](CTextExportWriter& w) { w.Line("20 °C ±1.0"); }),
              "20 \xB0"
              "C \xB1"
              "1.0\r\n");
}

// CR LF counts as one line end and a lone CR as another, so two CRs in a row leave an empty line.
// Text already ending in CR LF gets no second one.
TEST(TextExportWriter, EndsEveryLineOfUserTextWithCrLf)
{
    const auto block = [](const char* text) {
        std::ostringstream out;
        CTextExportWriter writer(out, false);
        writer.TextBlock(text);
        return out.str();
    };
    EXPECT_EQ(block("one\ntwo"), "one\r\ntwo\r\n");
    EXPECT_EQ(block("one\r\ntwo\r\n"), "one\r\ntwo\r\n");
    EXPECT_EQ(block("one\r\rthree"), "one\r\n\r\nthree\r\n");
}

TEST(TextExportWriter, StarLineHasSixtyNineStars)
{
    EXPECT_EQ(Written(false, [](CTextExportWriter& w) { w.StarLine(); }),
              std::string(69, '*') + "\r\n");
}

}  // namespace
}  // namespace quorvant
