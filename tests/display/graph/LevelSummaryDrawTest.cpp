// The graph draws each pixel column from the log's level summary when it is up to date, and
// record by record otherwise. Both must give the same picture, pixel for pixel, for any log.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "core/CMutex.h"
#include "display/graph/CLogFrame.h"
#include "leq/CLeqData.h"
#include "leq/CLeqFileWriter.h"
#include "leq/CLevelSummary.h"

namespace quorvant {
namespace {

constexpr int kWidth = 900;
constexpr int kHeight = 500;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A log whose level summary is out of date, so the graph reads every record.
class RecordByRecordLog : public CLeqData {
public:
    void ForgetSummary() { MutableRecords(); }
};

// A log that grows record by record as a running session's does, its summary extended after
// each record, or never brought up to date (then drawn record by record).
class GrowingLog : public CLeqData {
public:
    explicit GrowingLog(bool summarise) : m_summarise(summarise) {}
    void Start(const LogHeader& header)
    {
        Reset();
        MutableHeader() = header;
    }
    void Append(const LogRecord& record)
    {
        UpdateExtremes(record);
        AppendRecord(record);
        if (m_summarise) {
            UpdateLevelSummary();
        }
    }

private:
    bool m_summarise;
};

// Records with gaps, uneven spacing, damaged values and spikes, like a long real log.
std::vector<LogRecord> RandomRecords(unsigned seed, std::size_t count)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::normal_distribution<double> step(0.0, 2.0);
    std::vector<LogRecord> records;
    std::uint32_t time = 0;
    double level = 60.0;
    for (std::size_t i = 0; i < count; ++i) {
        const double c = chance(random);
        time += c < 0.002  ? 600 + static_cast<std::uint32_t>(chance(random) * 3000)  // a gap
                : c < 0.05 ? 2 + static_cast<std::uint32_t>(chance(random) * 9)       // uneven
                           : 1;
        level = std::clamp(level + step(random), 30.0, 120.0);
        LogRecord r = test::Record(time, static_cast<float>(level), static_cast<float>(level - 3));
        r.minLevel = static_cast<float>(level - 4 - 3 * chance(random));
        r.maxLevel = static_cast<float>(level + 3 + (chance(random) < 0.01 ? 25 : 0));
        r.peak = r.maxLevel + 12.0f;
        r.periodLeq = static_cast<float>(level - 1);
        if (chance(random) < 0.001) {
            (chance(random) < 0.5 ? r.maxLevel : r.minLevel) = kNaN;
        }
        if (chance(random) < 0.0005) {
            r.level = 1e30f;
        }
        r.overload = chance(random) < 0.001 ? 1 : 0;
        records.push_back(r);
    }
    return records;
}

QImage Render(CLogFrame& frame)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    frame.Draw(painter, {0, 0, kWidth, kHeight}, false, false);
    return image;
}

void ShowEveryCurve(CLogFrame& frame)
{
    LogGraphSettings& s = frame.Settings();
    s.showMax = s.showMin = s.showAve = s.showPeak = true;
    s.showRolling = s.showPeriod = s.showSession = true;
    s.showZoomed = false;  // the zoomed Leq is drawn from its own series in both ways
}

// One page on the summarised log and one on the same log read record by record, every curve on.
struct PagePair {
    PagePair(CLeqData& summarised, CLeqData& plain) : fast(summarised, lockA), slow(plain, lockB)
    {
        ShowEveryCurve(fast);
        ShowEveryCurve(slow);
    }
    CMutex lockA;
    CMutex lockB;
    CLogFrame fast;
    CLogFrame slow;
};

int DifferingPixels(const QImage& a, const QImage& b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return count;
}

// The spans the user looks at on a long log: all of it, a day, an hour, a minute, its end.
std::vector<std::pair<double, double>> Views(double last)
{
    return {{-1, -1},
            {0, last / 7},
            {last / 3, last / 3 + 3600},
            {last / 2, last / 2 + 60},
            {last - 500, last}};
}

TEST(LevelSummaryDrawTest, RandomLoadedLogsDrawTheSameWithAndWithoutTheSummary)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        for (std::int32_t guideline : {kGuidelineGeneric, kGuidelineBritish}) {
            test::TemporaryFolder folder;
            const std::string path = folder.Path("random.leq");
            const std::vector<LogRecord> records = RandomRecords(seed, 60000);
            ASSERT_TRUE(
                WriteLeqFile(path, test::Header(test::kEvening), test::Info(guideline), records));
            CLeqData summarised;
            RecordByRecordLog plain;
            bool noData = false;
            ASSERT_TRUE(summarised.Load(path, noData));
            ASSERT_TRUE(plain.Load(path, noData));
            plain.ForgetSummary();
            ASSERT_NE(summarised.LevelSummary().PyramidFor(summarised, LevelValue::MaxLevel, 0),
                      nullptr);
            ASSERT_EQ(plain.LevelSummary().PyramidFor(plain, LevelValue::MaxLevel, 0), nullptr);

            PagePair pages(summarised, plain);
            CLogFrame& fast = pages.fast;
            CLogFrame& slow = pages.slow;
            for (const auto& [from, to] : Views(records.back().time)) {
                if (from >= 0) {
                    fast.Zoom(from, to);
                    slow.Zoom(from, to);
                }
                EXPECT_EQ(DifferingPixels(Render(fast), Render(slow)), 0)
                    << "seed " << seed << ", guideline " << guideline << ", view " << from;
            }
        }
    }
}

TEST(LevelSummaryDrawTest, GrowingLogDrawsTheSameAsItsRecordsAtEveryStage)
{
    const std::vector<LogRecord> records = RandomRecords(9, 30000);
    GrowingLog growing(true);
    GrowingLog plain(false);
    growing.Start(test::Header(test::kEvening));
    plain.Start(test::Header(test::kEvening));
    PagePair pages(growing, plain);
    CLogFrame& fast = pages.fast;
    CLogFrame& slow = pages.slow;
    std::size_t appended = 0;
    for (std::size_t stage : {1u, 2u, 17u, 33u, 1000u, 4097u, 12345u, 30000u}) {
        for (; appended < stage; ++appended) {
            growing.Append(records[appended]);
            plain.Append(records[appended]);
        }
        ASSERT_NE(growing.LevelSummary().PyramidFor(growing, LevelValue::MinLevel, 0), nullptr);
        ASSERT_EQ(plain.LevelSummary().PyramidFor(plain, LevelValue::MinLevel, 0), nullptr);
        EXPECT_EQ(DifferingPixels(Render(fast), Render(slow)), 0) << stage << " records";
    }
}

// The summary's answer for any run equals reading the run, damaged values included.
TEST(LevelSummaryDrawTest, PyramidRangeEqualsScanningEveryRun)
{
    std::mt19937 random(5);
    std::uniform_real_distribution<float> level(20.0f, 130.0f);
    std::vector<float> values(5000);
    for (float& v : values) {
        v = level(random);
    }
    values[77] = values[2049] = kNaN;
    for (std::size_t i = 3000; i < 3100; ++i) {
        values[i] = kNaN;  // a whole damaged stretch
    }
    const LevelColumn column(values.data(), sizeof(float), values.size());
    LevelPyramid pyramid;
    pyramid.Finish(column);
    std::uniform_int_distribution<std::size_t> index(0, values.size() - 1);
    for (int trial = 0; trial < 20000; ++trial) {
        std::size_t a = index(random);
        std::size_t b = index(random);
        if (a > b) {
            std::swap(a, b);
        }
        const LevelRange scanned = ScanLevelRange(column, a, b);
        const LevelRange summarised = pyramid.Range(column, a, b);
        ASSERT_EQ(scanned.lowest, summarised.lowest) << a << ".." << b;
        ASSERT_EQ(scanned.highest, summarised.highest) << a << ".." << b;
    }
}

}  // namespace
}  // namespace quorvant
