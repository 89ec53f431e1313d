// The printed page of a log: rendered to PDF and read back with pdftotext, as a user's PDF
// reader shows it, and rendered into images to check what lands where on the sheet.
#include <gtest/gtest.h>

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "PdfText.h"
#include "ReportTestSupport.h"
#include "core/CMutex.h"
#include "display/graph/CLogFrame.h"
#include "display/print/PrintedPage.h"
#include "leq/CLeqData.h"
#include "leq/CLeqFileWriter.h"
#include "report/ReportTexts.h"
#include "report/SwedishTexts.h"

namespace quorvant::test {
namespace {

// 2024-05-14 local times (CET-1) of log starts.
constexpr std::uint32_t kHalfPastNoon = kEvening - 7 * 3600 - 1800;      // 12:30:00
// kEvening is 20:00:00 on that day, so 7 hours back and 300 s on gives 13:05:00, an hour the
// English clock has to print as 01.
constexpr std::uint32_t kFivePastOne = kEvening - 7 * 3600 + 300;        // 13:05:00
// 20 hours back from 20:00:00 is midnight of the same day, and 300 s more gives 00:05:00, an hour
// the English clock prints as 00 and not as 12.
constexpr std::uint32_t kFivePastMidnight = kEvening - 20 * 3600 + 300;  // 00:05:00

// Runs of blanks as one: how wide a gap pdftotext shows depends on the glyph positions.
std::string Squeezed(const std::string& text)
{
    std::string squeezed;
    for (const char c : text) {
        // A blank is kept only when the last character kept is not one, so "a   b" becomes "a b"
        // and a leading run shrinks to a single blank. Tabs and line breaks pass through
        // unchanged.
        if (c != ' ' || squeezed.empty() || squeezed.back() != ' ') {
            squeezed.push_back(c);
        }
    }
    return squeezed;
}

// Both sides are squeezed, so an expected text may itself hold double blanks. Line breaks are not
// blanks here: a part that wraps over two lines is not found unless the caller joins the lines
// first.
bool Contains(const std::string& text, const std::string& part)
{
    return Squeezed(text).find(Squeezed(part)) != std::string::npos;
}

// Records whose peak is above 0 dB only when `withPeak`.
std::vector<LogRecord> Records(std::uint32_t count, bool withPeak = true)
{
    std::vector<LogRecord> records = SecondRecords(count, 70.0f);
    // With every peak at 0 dB the report drops its LCpeak lines, which is how the tests switch
    // between the two layouts.
    if (!withPeak) {
        for (LogRecord& record : records) {
            record.peak = 0.0f;
        }
    }
    return records;
}

// Each test loads a log into the frame with Load(), then renders it with Pdf() or PageText().
// Loading and rendering share one temporary folder and fixed file names, so a later call in the
// same test takes the place of an earlier one.
class PrintedPage : public ::testing::Test {
protected:
    // Goes through a real file, so the page is made from what the reader gets back and not from
    // the structures passed in. The return type must stay void, because ASSERT_TRUE leaves its
    // function with a plain return.
    void Load(const LogHeader& header, const LogInfoRecord& info,
              const std::vector<LogRecord>& records)
    {
        // The file name is part of the test data: the page prints it after "Filename:", and the
        // blank in it has to survive.
        const std::string path = folder.Path("Hall 3.leq");
        ASSERT_TRUE(WriteLeqFile(path, header, info, records));
        bool noData = false;
        ASSERT_TRUE(frame.LoadLog(path, noData));
    }

    std::string Pdf(QPageLayout::Orientation orientation = QPageLayout::Portrait,
                    const QString& comment = QString())
    {
        const std::string pdf = folder.Path("page.pdf");
        // EXPECT and not ASSERT, since this function returns a value. The page layout has zero
        // margins, so the margins seen on the page are those the drawing code keeps itself.
        EXPECT_TRUE(WritePdfReport(QString::fromStdString(pdf),
                                   QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF()),
                                   frame, comment));
        // The next call writes to the same page.pdf, so the copy is taken at once, before another
        // orientation replaces it.
        KeepIfAsked(pdf, orientation);
        return pdf;
    }

    // With QUORVANT_PDF_DIR set, keeps each page written there to look at.
    static void KeepIfAsked(const std::string& pdf, QPageLayout::Orientation orientation)
    {
        const char* folder = std::getenv("QUORVANT_PDF_DIR");
        if (folder == nullptr) {
            return;
        }
        // The file is named after the running test, with a suffix for landscape. A test that
        // renders several pages in one orientation keeps the last one, as each copy overwrites the
        // one before.
        const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::copy_file(
            pdf,
            std::string(folder) + "/" + name +
                (orientation == QPageLayout::Landscape ? "-landscape.pdf" : ".pdf"),
            std::filesystem::copy_options::overwrite_existing);
    }

    std::string PageText(QPageLayout::Orientation orientation = QPageLayout::Portrait,
                         const QString& comment = QString())
    {
        return PdfText(Pdf(orientation, comment));
    }

    // Members are built in this order and destroyed in reverse. The frame is constructed from the
    // log and the lock, so both must stay declared before it.
    TemporaryFolder folder;
    CLeqData log;
    CMutex lock;
    CLogFrame frame{log, lock};
};

TEST(TwelveHourClock, NoonAndAfterArePmMidnightHourStaysZero)
{
    // Noon keeps its 12, 13:05 wraps to 01, and the hour after midnight stays 00 instead of
    // becoming 12. The two calls with plain numbers cover the last second of the day and the last
    // full hour before noon.
    EXPECT_EQ(EnglishClockTime(kHalfPastNoon), "12:30:00pm");
    EXPECT_EQ(EnglishClockTime(kFivePastOne), "01:05:00pm");
    EXPECT_EQ(EnglishClockTime(kFivePastMidnight), "00:05:00am");
    EXPECT_EQ(TwelveHourTime(23, 59, 59), "11:59:59pm");
    EXPECT_EQ(TwelveHourTime(11, 0, 0), "11:00:00am");
}

TEST_F(PrintedPage, GenericReportStatesTheLogWithThreeResultLinesWhenThereArePeaks)
{
    LogInfoRecord info = Info(kGuidelineGeneric);
    SetText(info.event, "Open air");
    SetText(info.company, "Acoustics Ltd");
    SetText(info.engineer, "A. Person");
    SetText(info.address[0], "1 High Street");
    // The three thresholds differ from each other, so the "135 dB" expected below can come only
    // from the peak threshold.
    info.leqWarningLevel = 100.0;
    info.lmaxWarningLevel = 115.0;
    info.peakWarningLevel = 135.0;
    LogHeader header = Header(kFivePastOne);
    header.uncertainty = 1.5;
    Load(header, info, Records(600));
    // The comment holds a tab, and the page is expected to show "Stage left side": the tab must
    // come out as blank space and not as a missing glyph or joined words.
    const std::string text = PageText(QPageLayout::Portrait, QStringLiteral("Stage left\tside"));

    // Labels and values are looked up separately, so this list checks that each is on the page but
    // not which value stands beside which label. With peaks in the log the correction label names
    // both LAF and LCpeak.
    for (const char* expected : {"SPL/Leq Log",
                                 "Log Started: May 14 2024  01:05:00pm",
                                 "Location:",
                                 "Open air",
                                 "Log Date:",
                                 "May 14 2024",
                                 "Log Time:",
                                 "01:05:00pm",
                                 "Filename:",
                                 "Hall 3.leq",
                                 "Log Duration:",
                                 "10m00s",
                                 "Start Temperature:",
                                 "20 °C",
                                 "Measurement Equipment:",
                                 "Selected Filter:",
                                 "A-Weighting",
                                 "Time Weighting:",
                                 "Fast",
                                 "Mic Type & Class:",
                                 "<Unspecified> [Unknown class]",
                                 "Measurement Device:",
                                 "Norvex",
                                 "Results:",
                                 "Final LAeq:",
                                 "Max LAFmax:",
                                 "Max LCpeak:",
                                 "Measurement Uncertainties:",
                                 "±1.5 dB",
                                 "LAF/LCpeak Correction:",
                                 "LCpeak Warning Threshold:",
                                 "135 dB",
                                 "Statement:",
                                 "National Standard/Guideline:",
                                 "<Unspecified>",
                                 "Responsible Company:",
                                 "Acoustics Ltd",
                                 "Measurement Engineer:",
                                 "Address:",
                                 "1 High Street",
                                 "Signature:",
                                 "OVERLOAD",
                                 "Comment:",
                                 "Stage left side",
                                 "Quorvant"}) {
        EXPECT_TRUE(Contains(text, expected)) << expected << "\n" << text;
    }
    // The strip under the graph does not repeat the start as the screen's strip does.
    EXPECT_EQ(Squeezed(text).find("Started:"), Squeezed(text).rfind("Started:"));
}

TEST_F(PrintedPage, WithoutPeaksTheReportHasTwoResultLinesAndNoPeakThreshold)
{
    // The second argument sets all peaks to 0 dB. The start at 12:30:00 also takes the noon hour
    // through the whole page, not just through the clock function.
    Load(Header(kHalfPastNoon), Info(kGuidelineGeneric), Records(300, false));
    const std::string text = PageText();
    EXPECT_TRUE(Contains(text, "12:30:00pm")) << text;
    EXPECT_TRUE(Contains(text, "Final LAeq:"));
    EXPECT_TRUE(Contains(text, "Max LAFmax:"));
    EXPECT_FALSE(Contains(text, "Max LCpeak:"));
    // The label shrinks from "LAF/LCpeak Correction:" to "LAF Correction:". The next check looks
    // for the tail of the long form, which the short form does not contain.
    EXPECT_TRUE(Contains(text, "LAF Correction:"));
    EXPECT_FALSE(Contains(text, "LCpeak Correction:"));
    EXPECT_FALSE(Contains(text, "LCpeak Warning Threshold:"));
    // Without a comment there is no comment heading.
    EXPECT_FALSE(Contains(text, "Comment:"));
}

TEST_F(PrintedPage, StatementNamesTheBritishGuidelinesAndLeavesOthersUnspecified)
{
    // The bare 4 stands beside the generic guideline to show that a number other than the two
    // British ones also prints "<Unspecified>".
    const struct {
        std::int32_t guideline;
        const char* name;
    } cases[] = {{kGuidelineBritish, "British"},
                 {kGuidelineBritishIndustrial, "British Industrial"},
                 {kGuidelineGeneric, "<Unspecified>"},
                 {4, "<Unspecified>"}};
    for (const auto& c : cases) {
        Load(Header(kFivePastMidnight), Info(c.guideline), Records(120));
        const std::string text = PageText();
        // The value is cut out of its line and compared whole. A plain search for "British" would
        // also succeed on "British Industrial" and so could not tell the first two cases apart.
        const std::size_t label = text.find("National Standard/Guideline:");
        ASSERT_NE(label, std::string::npos) << c.guideline;
        const std::size_t lineEnd = text.find('\n', label);
        std::string line = text.substr(label, lineEnd - label);
        line = line.substr(line.find(':') + 1);
        // Drops the column gap between label and value. If the value were blank, the search gives
        // npos, the whole rest is erased, and the comparison fails on an empty string.
        line.erase(0, line.find_first_not_of(' '));
        EXPECT_EQ(line, c.name) << c.guideline;
        EXPECT_TRUE(Contains(text, "00:05:00am")) << c.guideline;
        EXPECT_TRUE(Contains(text, "SPL/Leq Log")) << c.guideline;
    }
}

TEST_F(PrintedPage, PlaceAndDateIsThePlaceOrDotsBeforeTodaysDate)
{
    // The page prints the day it is made, not the day of the log, so the expected date has to be
    // worked out at run time.
    const std::string today = EnglishDate(std::time(nullptr));
    Load(Header(kEvening), Info(kGuidelineGeneric), Records(60));
    std::string text = PageText();
    const std::size_t label = text.find("Place & Date:");
    ASSERT_NE(label, std::string::npos) << text;
    // Only the label's own line is searched, so the dots and the date must stand together there
    // and cannot be matched from elsewhere on the page.
    const std::string line = text.substr(label, text.find('\n', label) - label);
    EXPECT_TRUE(Contains(line, ".....  " + today)) << line;

    LogInfoRecord info = Info(kGuidelineGeneric);
    SetText(info.place, "Hyde Park");
    Load(Header(kEvening), info, Records(60));
    text = PageText();
    // With a place given, a comma follows it and the dots are gone. The two blanks count as one in
    // the comparison.
    EXPECT_TRUE(Contains(text, "Hyde Park,  " + today)) << text;
}

TEST_F(PrintedPage, LandscapeLeavesOutTheAddressLines)
{
    LogInfoRecord info = Info(kGuidelineGeneric);
    SetText(info.address[0], "1 High Street");
    Load(Header(kEvening), info, Records(60));
    // Portrait is checked first with the same loaded log. That shows the address reaches the page
    // at all, so its absence in landscape is due to the orientation alone.
    EXPECT_TRUE(Contains(PageText(QPageLayout::Portrait), "1 High Street"));
    const std::string landscape = PageText(QPageLayout::Landscape);
    EXPECT_FALSE(Contains(landscape, "1 High Street")) << landscape;
    EXPECT_FALSE(Contains(landscape, "Address:"));
    EXPECT_TRUE(Contains(landscape, "Signature:"));
}

// Values longer than their column wrap in it, on A4 and Letter in both orientations: the serial
// number at the end of a device name, a long place, a long file name and company.
TEST_F(PrintedPage, LongValuesWrapAndNothingIsCutOff)
{
    LogInfoRecord info = Info(kGuidelineGeneric);
    SetText(info.deviceDescription, "Norvex Kestrel 4 Class 1 Sound Level Meter, Serial: 30107734");
    // The literal is split after \xe5 because a hex escape takes in all hex digits that follow:
    // the "de" of "det" would otherwise become part of the character. The byte is "å" in
    // Windows-1252.
    SetText(info.place,
            "Stora scenen vid norra parkeringen, Hamnomr\xe5"
            "det");
    SetText(info.company, "Northern Environmental Acoustics and Noise Control Consultants Ltd");
    LogHeader header = Header(kEvening);
    Load(header, info, Records(60));
    for (const QPageSize::PageSizeId paper : {QPageSize::A4, QPageSize::Letter}) {
        for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
            // Pdf() is fixed to A4, so the report is written directly here to vary the paper. The
            // path is reused, and each page is read before the next one replaces it.
            const std::string pdf = folder.Path("page.pdf");
            ASSERT_TRUE(WritePdfReport(QString::fromStdString(pdf),
                                       QPageLayout(QPageSize(paper), orientation, QMarginsF()),
                                       frame, QString()));
            KeepIfAsked(pdf, orientation);
            // Lines joined: a wrapped value reads on as one.
            std::string text = PdfText(pdf);
            for (char& c : text) {
                // Contains() does not match over a line break, so breaks become blanks. "Serial:"
                // at the end of one line and "30107734" on the next then read as one text.
                c = c == '\n' ? ' ' : c;
            }
            const std::string where = std::to_string(paper) + (orientation ? " landscape" : "");
            // The texts looked for are the ends of the long values, the part that would be lost if
            // a value were cut to its column.
            for (const char* whole : {"Serial: 30107734", "Control Consultants Ltd",
                                      "parkeringen, Hamnområdet", "Hall 3.leq"}) {
                EXPECT_TRUE(Contains(text, whole)) << whole << " " << where << "\n" << text;
            }
            // These three bytes are the UTF-8 form of the single character "…", which a shortened
            // value would end in.
            EXPECT_EQ(text.find("\xE2\x80\xA6"), std::string::npos) << where;  // no ellipsis
        }
    }
}

TEST_F(PrintedPage, ZoomedPageReportsTheZoomedRange)
{
    Load(Header(kEvening), Info(kGuidelineGeneric), Records(3600));
    // The zoom is in seconds from the start of the log. Its drawn range begins at 1800 - 11 = 1789
    // s, which is 20:29:49, and rounding down to 5 s gives the 20:29:45 expected below.
    ASSERT_TRUE(frame.Zoom(1800.0, 2400.0));
    const std::string text = PageText();
    // The range is the records the zoomed graph draws: 11 s either side of the zoom, the start
    // rounded down to 5 s.
    EXPECT_TRUE(Contains(text, "08:29:45pm")) << text;
    // 600 s of zoom plus 11 s on either side make 622 s, or 10m22s. The rounding of the start time
    // does not lengthen it.
    EXPECT_TRUE(Contains(text, "10m22s")) << text;
    EXPECT_TRUE(Contains(text, "Zoom LAeq")) << text;
}

// The tests pass 0 for an audience that moves about and 2 for a seated one. The levels are the
// same for both, so differences between their pages come from the arrangement.
LogInfoRecord SpInfo(std::int32_t arrangement)
{
    LogInfoRecord info = Info(kGuidelineSpInfo);
    SetText(info.event, "Klubbkv\xe4ll");  // stored texts are Windows-1252
    SetText(info.company, "Ljud AB");
    SpInfoParams& params = info.guidelineParams.spInfo;
    params.arrangementType = arrangement;
    params.k1 = -2.5;
    // K5 is the reference level less the measured one, 100.0 - 94.0 = 6.0 dB. That is above the 5
    // dB limit named in the warning of the moving audience's page; the seated page shows no
    // warning with the same levels.
    params.referenceLevel = 100.0;
    params.measuredLevel = 94.0;  // K5 = 6 dB: the warning line
    params.sigma2 = 1.0;
    return info;
}

TEST_F(PrintedPage, SpInfoMovingAudienceWithManyBlocksUsesASecondColumnUpTo36)
{
    // From 20:07:30 for 10 hours: 39 whole quarter hours, the first at 20:15.
    Load(Header(kEvening + 450), SpInfo(0), Records(10 * 3600));
    const std::string text = PageText(QPageLayout::Portrait, QStringLiteral("Inget att anmärka"));
    // The times pick out the edges of the table: 00:30-00:45 is block 18, the last of the first
    // column, 00:45-01:00 is block 19, and 04:45-05:00 is block 35, next to last of the 36
    // printed.
    for (const char* expected : {"SPL/Leq Logg",
                                 "Mätdatum:",
                                 "14 Maj 2024",
                                 "Mätobjekt:",
                                 "Arrangemang:",
                                 "Klubbkväll",
                                 "Mätstart:",
                                 "20:07:30",
                                 "Mätutrustning:",
                                 "Valt filter:",
                                 "A-vägning",
                                 "Korrektioner:",
                                 "Mikrofon K1:",
                                 "-2.5 dB",
                                 "Vistelse K3:",
                                 "Position K5:",
                                 "6.0 dB",
                                 "Varning! K5 är större än 5dB.",
                                 "Resultat:",
                                 "Klockslag:",
                                 "LAeq,15min:",
                                 "LAFmax:",
                                 "Leq15m",
                                 "Lmax",
                                 "20:15-20:30",
                                 "00:30-00:45",
                                 "00:45-01:00",
                                 "04:45-05:00",
                                 "Formalia:",
                                 "Mätmetod:",
                                 "SP-INFO 2004:45, Reviderad 2007",
                                 "Ljud AB",
                                 "Signatur:",
                                 "Kommentar:",
                                 "Inget att anmärka"}) {
        EXPECT_TRUE(Contains(text, expected)) << expected << "\n" << text;
    }
    // Block 19 (00:45) starts the second column on the first row, beside block 1.
    std::size_t row = text.find("20:15-20:30");
    ASSERT_NE(row, std::string::npos);
    // Cuts out the one line that holds block 1 and looks for block 19 in it. Finding both
    // somewhere on the page would not prove that they share a row. Block 19 begins 18 quarter
    // hours after 20:15, at 00:45.
    EXPECT_TRUE(Contains(text.substr(row, text.find('\n', row) - row), "00:45-01:00"));
    // Block 37 on is not printed; neither are the long headers of a single column.
    EXPECT_FALSE(Contains(text, "05:15-05:30"));
    // The result lines above the table have a colon after "LAeq,15min", so this text could match
    // only a table header.
    EXPECT_FALSE(Contains(text, "LAeq,15min  LAFmax"));
}

TEST_F(PrintedPage, SpInfoReportIsLeftOutWhenTheEvaluationFails)
{
    // A seated audience's single block is the whole log, whose session Leq of 0 dB the block
    // statistics refuse.
    std::vector<LogRecord> records = Records(600);
    // The levels of the records stay as they were. Just the session Leq is cleared, so it alone
    // makes the evaluation fail.
    for (LogRecord& record : records) {
        record.sessionLeq = 0.0f;
    }
    Load(Header(kEvening), SpInfo(2), records);
    const std::string text = PageText();
    EXPECT_TRUE(Contains(text, "SPL/Leq Logg")) << text;
    // The title is still printed, so a failed evaluation costs the report's sections and not the
    // page: the object, result and formalia parts all go together.
    EXPECT_FALSE(Contains(text, "Mätobjekt:")) << text;
    EXPECT_FALSE(Contains(text, "Resultat:"));
    EXPECT_FALSE(Contains(text, "Formalia:"));
}

TEST_F(PrintedPage, SpInfoSeatedAudienceListsItsHourBlocks)
{
    // 5400 s from 20:00 make one full hour and a remainder of 30 minutes. The last block must end
    // at 21:30, where the log ends, and not at 22:00.
    Load(Header(kEvening), SpInfo(2), Records(5400));
    const std::string text = PageText();
    for (const char* expected : {"LAeq,ARR:", "Avstånd K5:", "T,min", "LAeq,T", "20:00 - 21:00",
                                 "21:00 - 21:30", "Formalia:"}) {
        EXPECT_TRUE(Contains(text, expected)) << expected << "\n" << text;
    }
    EXPECT_FALSE(Contains(text, "Vistelse K3:"));
    EXPECT_FALSE(Contains(text, "Varning!"));
}

// A seated audience's hour blocks are all listed: those the first page cannot hold go on the
// next pages, each with the title line, in order, none twice, and none replaced by "...".
TEST_F(PrintedPage, SpInfoSeatedTableContinuesOnFurtherPages)
{
    constexpr int kHours = 30;
    // From 20:00 for 30 hours the blocks run past midnight and through 20:00 again, so the start
    // times of the first blocks return at the end of the table.
    Load(Header(kEvening), SpInfo(2), Records(kHours * 3600));
    for (const auto orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        const std::string pdf = Pdf(orientation);
        // sed keeps just the number from the "Pages:" line of pdfinfo. The path is quoted for the
        // shell, and std::stoi throws if no number comes back.
        const int pages =
            std::stoi(CommandOutput("pdfinfo '" + pdf + "' | sed -n 's/^Pages: *//p'"));
        EXPECT_GE(pages, 2) << orientation;
        // Counts over all pages of one orientation and is not reset per page. A block that is
        // repeated or skipped at a page break therefore shifts the expected hour of those after
        // it.
        std::size_t seen = 0;
        std::string previousPage;
        for (int number = 1; number <= pages; ++number) {
            // Equal -f and -l limit pdftotext to one page, and the final "-" sends the text to
            // standard output.
            const std::string page =
                CommandOutput("pdftotext -layout -f " + std::to_string(number) + " -l " +
                              std::to_string(number) + " '" + pdf + "' -");
            EXPECT_TRUE(Contains(page, "SPL/Leq Logg")) << number;
            EXPECT_FALSE(Contains(page, "\n ...\n") || Contains(page, "\n...\n")) << number;
            if (number > 1) {
                EXPECT_TRUE(Contains(page, "Resultat (forts.):")) << number << "\n" << page;
                EXPECT_TRUE(Contains(page, "Klockslag T,min LAeq,T LAFmax")) << number;
            }
            // The blocks follow each other from one page to the next.
            for (std::size_t at = page.find(" - "); at != std::string::npos;
                 at = page.find(" - ", at + 3)) {
                // A block reads "20:00 - 21:00", and the match is at the blank after the start
                // time. Five characters must precede it, with the colon third from the end; other
                // texts with a dash between blanks are passed over.
                if (at < 5 || page.compare(at - 3, 1, ":") != 0) {
                    continue;
                }
                const std::string start = page.substr(at - 5, 5);
                // The hour expected from the block's number: block 0 is 20, block 3 is 23, and
                // block 4 is 24 % 24 = 0, printed as "00:00".
                const int hour = (20 + static_cast<int>(seen)) % 24;
                char expected[6];
                std::snprintf(expected, sizeof expected, "%02d:00", hour);
                EXPECT_EQ(start, expected) << "block " << seen << " on page " << number;
                ++seen;
            }
        }
        EXPECT_EQ(seen, static_cast<std::size_t>(kHours)) << orientation;
    }
}

// Everything outside the margins stays white, and the page draws the graph and text inside.
TEST_F(PrintedPage, PageKeepsToItsMarginsInBothOrientations)
{
    Load(Header(kEvening + 450), SpInfo(0), Records(10 * 3600));
    for (const QSize sheet : {QSize(827, 1169), QSize(1169, 827)}) {  // A4 at 100 dpi
        QImage image(sheet, QImage::Format_RGB32);
        // 100 dots per inch is 100 / 0.0254 = 3937 dots per metre. The resolution has to be set
        // before painting, since the margins are checked in pixels at that scale.
        image.setDotsPerMeterX(3937);
        image.setDotsPerMeterY(3937);
        // Gray and not white, so that the page must paint its own background: a margin pixel it
        // leaves untouched stays gray and fails the check.
        image.fill(Qt::gray);
        {
            // The block ends the painter before the pixels are read, so the drawing is finished by
            // then.
            QPainter painter(&image);
            DrawPrintedPage(painter, image.rect(), frame,
                            QStringLiteral("A comment long enough to wrap over more than one line "
                                           "of the printed page, so that it wraps and does not "
                                           "run off the sheet at the right edge of the page."));
        }
        const bool landscape = sheet.width() > sheet.height();
        // The graph's slanted first time label may reach a little way into the margin.
        const QRect area =
            QRect(landscape ? 25 : 100, landscape ? 100 : 25,
                  sheet.width() - (landscape ? 50 : 125), sheet.height() - (landscape ? 125 : 50))
                .adjusted(-12, 0, 0, 0);
        int inked = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool white = image.pixelColor(x, y) == QColor(Qt::white);
                if (!area.contains(x, y)) {
                    // ASSERT stops at the first stray pixel and names its position, instead of
                    // reporting each pixel of a whole line.
                    ASSERT_TRUE(white) << x << "," << y << " landscape " << landscape;
                } else {
                    inked += white ? 0 : 1;
                }
            }
        }
        // At least a fiftieth of the area must differ from white, so an empty page cannot pass.
        // For portrait that is 714 * 1119 / 50, or 15979 pixels.
        EXPECT_GT(inked, area.width() * area.height() / 50) << landscape;
    }
}

// A British Industrial octave log whose chosen band runs louder than any broadband maximum: the
// band Leq widens the graph's scale, but graph summary, legend strip, printed report and export
// all state the log's true highest LAFmax.
TEST_F(PrintedPage, OctaveLogStatesOneHighestLmaxEverywhere)
{
    LogInfoRecord info = Info(kGuidelineBritishIndustrial);
    SetIndustrialSettings(info, 60, {6});  // 1 kHz
    std::vector<OctaveLogRecord> records;
    for (std::uint32_t t = 1; t <= 120; ++t) {
        OctaveLogRecord record = OctaveRecord(t, 70.0f + static_cast<float>(t % 5), 72.0f);
        // One record alone holds the true maximum of 92 dB. The band's 111 dB lies well above it
        // in every record, so a maximum taken from the wrong curve shows up as 111.
        record.maxLevel = t == 40 ? 92.0f : 80.0f;
        record.peak = 0.0f;
        record.bandIntervalLeq[6] = 111.0f;
        record.bandSessionLeq[6] = 111.0f;
        records.push_back(record);
    }
    // Load() takes plain records, so the octave log is written and loaded here by hand, with the
    // octave flag set in its header.
    const std::string path = folder.Path("octave.leq");
    ASSERT_TRUE(WriteLeqFile(path, Header(kEvening, kLogFlagOctave), info, records));
    bool noData = false;
    ASSERT_TRUE(frame.LoadLog(path, noData));

    const std::string page = PageText();
    EXPECT_TRUE(Contains(page, "Full Time: 72 LAeq / 92 LAFmax")) << page;
    EXPECT_TRUE(Contains(page, "Max LAFmax: 92 dB")) << page;
    EXPECT_FALSE(Contains(page, "111 LAFmax")) << page;
    EXPECT_GE(frame.TopDb(), 111.0 + 2.0);  // the band curve stays under the top of the scale

    // The screen's strip, drawn into a PDF to read its text.
    const std::string screen = folder.Path("screen.pdf");
    {
        // At 96 dpi the 400 by 250 mm page is about 1511 by 944 pixels, which leaves room for the
        // whole 1200 by 700 frame. The enclosing block closes painter and writer, which completes
        // the file before it is read.
        QPdfWriter writer(QString::fromStdString(screen));
        writer.setResolution(96);
        writer.setPageSize(QPageSize(QSizeF(400.0, 250.0), QPageSize::Millimeter));
        QPainter painter(&writer);
        frame.Draw(painter, {0, 0, 1200, 700}, false, false);
    }
    const std::string strip = PdfText(screen);
    // The strip gives one decimal where the printed page rounds to whole dB, hence "92.0 dB" here
    // and "92 dB" above.
    EXPECT_TRUE(Contains(strip, "92.0 dB")) << strip;
    EXPECT_FALSE(Contains(strip, "111.0 dB")) << strip;

    const std::string exported = folder.Path("octave.txt");
    ASSERT_TRUE(frame.ExportLog(exported, false, 0, false));
    const std::vector<std::string> lines = ExportLines(ReadFile(exported));
    const auto lmaxLine = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        // Searching backwards from position 0 can match only at the start of the line, so this is
        // a prefix test.
        return line.rfind("Max LAFmax:", 0) == 0;
    });
    // Must be an ASSERT: the iterator is dereferenced next, which the end iterator does not allow.
    ASSERT_NE(lmaxLine, lines.end());
    EXPECT_TRUE(Contains(*lmaxLine, "92 dB")) << *lmaxLine;
}

}  // namespace
}  // namespace quorvant::test
