/*
 * Runs a live log through its whole life: start, appended records, correction change, realignment
 * and stop. The fixture gives each test a new log wired to a fake environment and a recording
 * observer, with a temporary folder for its files. Settings and guideline parameters have to be in
 * place before the start, because the log takes them over at that moment. Most checks compare two
 * views of the same data, the records in memory and the bytes on disk or a second log loaded from
 * them.
 */
#include "leq/CLiveLog.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "LeqTestSupport.h"
#include "LiveLogTestSupport.h"
#include "core/FixedText.h"
#include "core/ProgramVersion.h"
#include "leq/LiveLogInformation.h"

namespace quorvant {
namespace {

using test::FakeLiveEnvironment;
using test::IntervalAt;
using test::RecordingObserver;

// A file that can't be opened gives an empty vector and no error, so a missing file shows up as a
// size of 0 in the comparisons that follow.
std::vector<char> FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Counts the direct entries of the folder, subfolders included, without descending into them. A
// folder that doesn't exist makes the iterator throw, which fails the test.
std::size_t FilesIn(const std::string& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder),
                                                  std::filesystem::directory_iterator()));
}

// Lowers the largest file this process may write, the way a full disk stops a write.
class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes)
    {
        // Without this the kernel would end the process with SIGXFSZ at the first write beyond the
        // limit. With the signal ignored the write fails with an error instead, which is what the
        // code under test has to handle. The signal stays ignored after the scope ends.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        // Only the soft limit is lowered. The hard limit keeps its old value, so the destructor
        // can raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit acts on the whole process, so a scope should enclose little more than the write
    // that is meant to fail. Reading files is not affected.
    ~ScopedFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }

private:
    rlimit m_old{};
};

class CLiveLogTest : public testing::Test {
protected:
    // The log is handed the environment and the observer while it is constructed, so both must be
    // declared before it in the class. That order also destroys the log first, while the two
    // objects it was given still exist.
    CLiveLogTest() : log(environment, &observer) {}

    LiveLogStart StartAt(const std::string& name)
    {
        LiveLogStart start;
        start.path = dir.File(name);
        start.weighting = kWeightingC;
        start.periodSeconds = 900;
        return start;
    }

    // Writes into the current settings, which the next start takes over, so it has to be called
    // before StartLiveLog. Every guideline other than the British one gets its rolling length in
    // the British industrial parameters.
    void UseGuideline(std::int32_t guideline, std::int32_t rollingLength = 60)
    {
        LogInfoRecord& info = log.CurrentInfo();
        info.guideline = guideline;
        if (guideline == kGuidelineBritish) {
            info.guidelineParams.british.rollingLength = rollingLength;
        } else {
            info.guidelineParams.britishIndustrial.rollingLength = rollingLength;
        }
    }

    // Sets the flags of the given bands but doesn't clear earlier ones, so a second call adds to
    // the first. An empty list turns octave logging on without choosing a band. The band numbers
    // index the array unchecked and must lie within it.
    void UseOctaveLogging(std::initializer_list<int> bands)
    {
        UseGuideline(kGuidelineBritishIndustrial);
        auto& params = log.CurrentInfo().guidelineParams.britishIndustrial;
        params.octaveLogging = 1;
        for (int band : bands) {
            params.bandFlags[band] = 1;
        }
    }

    // Dates are turned into text in local time, so the zone is fixed. 1500000000 is 02:40 UTC on
    // Jul 14 2017, and a zone three hours further west would still print Jul 13.
    test::ScopedTimeZone zone{"UTC"};
    test::TempDir dir;
    FakeLiveEnvironment environment;
    RecordingObserver observer;
    CLiveLog log;
};

// --- Start -------------------------------------------------------------------------------------

TEST_F(CLiveLogTest, StartTakesSettingsDeviceAndMicrophoneIntoInformationAndHeader)
{
    environment.settings.logInterval = 1.0;
    environment.settings.stopPasswordRequired = true;
    environment.settings.leqWarningLevel = 81.5;
    environment.settings.microphoneName = "KE4";
    environment.settings.microphoneClass = 1;
    environment.settings.leqCorrection = 0.5;
    environment.settings.levelCorrection = -0.25;
    environment.settings.uncertainty = 1.5;
    environment.microphones["KE4"] = {0.05, 1600000000, ""};
    // Date and sensitivity differ from those in the microphone list above, 0.0472 against 0.05, so
    // the checks below can tell which of the two sources was used.
    environment.facts = {1500000000, 0, 0.0472, 12.0};
    environment.description = std::string(200, 'd');
    LiveLogStart start = StartAt("a.leq");
    start.slow = true;
    start.weatherIncluded = true;
    ASSERT_TRUE(log.StartLiveLog(start));

    const LogInfoRecord& info = log.LogInfo();
    EXPECT_EQ(environment.lastLookup, "KE4");
    EXPECT_DOUBLE_EQ(info.logInterval, 1.0);
    EXPECT_EQ(info.stopPasswordRequired, 1);
    EXPECT_DOUBLE_EQ(info.leqWarningLevel, 81.5);
    EXPECT_EQ(GetFixedText(info.micName), "KE4");
    // The device's cached values win over the list; the text follows the device's date.
    EXPECT_DOUBLE_EQ(info.micSensitivity, 0.0472);
    EXPECT_EQ(info.micCalibrationDate, 1500000000u);
    EXPECT_EQ(GetFixedText(info.micVerificationDate), "Jul 14 2017");
    EXPECT_DOUBLE_EQ(info.inputGain, 12.0);
    // The description of 200 characters is cut to the 127 that the fixed text field holds.
    EXPECT_EQ(GetFixedText(info.deviceDescription), std::string(127, 'd'));
    // The recording program names itself in the form reports print: "Version X.Y.Z, Build: date".
    EXPECT_EQ(GetFixedText(info.programVersion)
                  .rfind(std::string("Version ") + ProgramVersion() + ", Build: ", 0),
              0u);

    const LogHeader& header = log.Header();
    EXPECT_EQ(header.version, kCurrentLogVersion);
    EXPECT_EQ(header.flags, kLogFlagSlow | kLogFlagWeather);
    EXPECT_EQ(header.weighting, kWeightingC);
    EXPECT_EQ(header.startTime, 1700000000u);
    EXPECT_DOUBLE_EQ(header.leqCorrection, 0.5);
    EXPECT_DOUBLE_EQ(header.levelCorrection, -0.25);
    EXPECT_DOUBLE_EQ(header.sensitivityStart, 0.0472);
    EXPECT_EQ(header.micClass, 1);

    const std::vector<char> bytes = FileBytes(start.path);
    // The header and the information record are on disk as soon as the start returns, before any
    // interval has been appended. The comparisons after this are byte for byte, so the file must
    // hold the very images kept in memory.
    ASSERT_EQ(bytes.size(), sizeof(LogHeader) + sizeof(LogInfoRecord));
    EXPECT_EQ(std::memcmp(bytes.data(), &header, sizeof header), 0);
    EXPECT_EQ(std::memcmp(bytes.data() + sizeof header, &info, sizeof info), 0);
    EXPECT_TRUE(log.IsLive());
    EXPECT_EQ(observer.refreshes, 1);
}

TEST_F(CLiveLogTest, MicrophoneLookupAndVerificationText)
{
    const struct {
        std::string name;
        int input;
        MicrophoneEntry listed;
        DeviceFacts facts;
        std::string expectedLookup;
        std::string expectedText;
        std::uint32_t expectedDate;
    } cases[] = {
        // No name: the list's placeholder of the input.
        {"", 0, {0.05, 0, "checked"}, {}, "<Mic1>", "checked", 0},
        {"", 1, {0.05, 0, "checked"}, {}, "<Mic2>", "checked", 0},
        // A field calibration date replaces the calibration date after the text was made.
        {"M",
         0,
         {0.05, 0, ""},
         {1500000000, 1600000000, 0.05, 0.0},
         "M",
         "Jul 14 2017",
         1600000000},
        // Nothing dated: no invented date.
        {"M", 0, {0.05, 0, ""}, {}, "M", "", 0},
    };
    for (const auto& c : cases) {
        FakeLiveEnvironment env;
        env.settings.microphoneName = c.name;
        // The entry is listed under the expected name, so a lookup by another name would miss both
        // the entry and its text. In the first two cases the name is empty and the input alone
        // decides between the placeholders.
        env.microphones[c.expectedLookup] = c.listed;
        env.facts = c.facts;
        CLiveLog live(env);
        LiveLogStart start = StartAt("mic.leq");
        start.input = c.input;
        ASSERT_TRUE(live.StartLiveLog(start));
        EXPECT_EQ(env.lastLookup, c.expectedLookup);
        EXPECT_EQ(GetFixedText(live.LogInfo().micVerificationDate), c.expectedText) << c.name;
        EXPECT_EQ(live.LogInfo().micCalibrationDate, c.expectedDate) << c.name;
        EXPECT_EQ((live.Header().flags & kLogFlagSecondInput) != 0, c.input == 1);
        // All cases write to the same file name with a log of their own, so each log is stopped
        // before the next one starts there.
        EXPECT_TRUE(live.StopLiveLog(1.0));
    }
}

// The limit itself is still allowed: 28800 s is 8 times 3600 and stays, while 40000 and -1 are
// both replaced by the period of 900 s that StartAt sets. Both guidelines follow the same rule,
// each in its own parameters.
TEST_F(CLiveLogTest, BritishRollingLengthBeyondEightHoursBecomesThePeriod)
{
    const struct {
        std::int32_t guideline;
        std::int32_t rolling;
        std::int32_t expected;
    } cases[] = {
        {kGuidelineBritish, 40000, 900},
        {kGuidelineBritish, 28800, 28800},
        {kGuidelineBritish, -1, 900},
        {kGuidelineBritishIndustrial, 40000, 900},
        {kGuidelineBritishIndustrial, 28800, 28800},
    };
    for (const auto& c : cases) {
        // The settings are written again for each case and the log is stopped at the end of each
        // pass, since a start is refused while the log is live.
        UseGuideline(c.guideline, c.rolling);
        ASSERT_TRUE(log.StartLiveLog(StartAt("rolling.leq")));
        const GuidelineParams& params = log.LogInfo().guidelineParams;
        if (c.guideline == kGuidelineBritish) {
            EXPECT_EQ(params.british.rollingLength, c.expected) << c.rolling;
            EXPECT_EQ(params.british.periodLength, 900);
            // 1700000000 mod 900 = 800: the periods end on the quarter hours of the clock.
            EXPECT_EQ(params.british.periodPhase, 100);
        } else {
            EXPECT_EQ(params.britishIndustrial.rollingLength, c.expected) << c.rolling;
            EXPECT_EQ(params.britishIndustrial.periodPhase, 100);
        }
        EXPECT_TRUE(log.StopLiveLog(1.0));
    }
}

TEST_F(CLiveLogTest, StartThatCannotWriteLeavesNoFileBehind)
{
    // A regular file used as a folder makes the second path fail in a different way from the
    // first, whose folder simply doesn't exist.
    std::ofstream(dir.File("plain-file")) << "x";
    const std::string paths[] = {dir.File("missing/a.leq"), dir.File("plain-file/a.leq")};
    for (const std::string& path : paths) {
        LiveLogStart start;
        start.path = path;
        EXPECT_FALSE(log.StartLiveLog(start)) << path;
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_FALSE(log.IsLive());
    }
    {
        // A disk that fills up during the first write.
        ScopedFileSizeLimit full(1000);
        // The case depends on the header and the information record together being larger than
        // 1000 bytes. If they fitted, the start would succeed.
        EXPECT_FALSE(log.StartLiveLog(StartAt("full.leq")));
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("full.leq")));
    EXPECT_EQ(FilesIn(dir.File("")), 1u);  // only plain-file: no temporary left either
    // After failed starts the log isn't live, so a record is refused and not collected in memory
    // alone.
    EXPECT_FALSE(log.AppendLiveRecord(IntervalAt(1)));
}

TEST_F(CLiveLogTest, FailedStartKeepsAnExistingFileOfThatName)
{
    const std::string path = dir.File("old.leq");
    // The unnamed stream is closed at the end of this statement, so the old content is on disk
    // before the size limit applies. The failing start must leave those 12 bytes as they are,
    // which rules out truncating the old file before the new content has been written.
    std::ofstream(path) << "previous log";
    {
        ScopedFileSizeLimit full(1000);
        EXPECT_FALSE(log.StartLiveLog(StartAt("old.leq")));
    }
    const std::vector<char> bytes = FileBytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "previous log");
}

// --- Records -----------------------------------------------------------------------------------

TEST_F(CLiveLogTest, GenericLogKeepsPeriodLeqZeroAndNoRollingSeries)
{
    ASSERT_TRUE(log.StartLiveLog(StartAt("generic.leq")));
    for (std::uint32_t t = 1; t <= 5; ++t) {
        ASSERT_TRUE(log.AppendLiveRecord(IntervalAt(t)));
    }
    ASSERT_EQ(log.RecordCount(), 5u);
    for (const LogRecord& record : log.Records()) {
        EXPECT_EQ(record.periodLeq, 0.0f);
        EXPECT_EQ(record.flags, 0);
        EXPECT_EQ(record.reserved, kNotRecorded);
    }
    EXPECT_TRUE(log.RollingSeries().empty());
    EXPECT_EQ(log.SpanSeries().size(), 5u);
    // Both values begin at 0.0 so that the -200 expected below proves the call fills them in even
    // though it returns false.
    double period = 0.0, rolling = 0.0;
    EXPECT_FALSE(log.GetLiveLeqs(period, rolling));
    EXPECT_EQ(period, -200.0);
    EXPECT_EQ(rolling, -200.0);
}

TEST_F(CLiveLogTest, ExtremesFollowTheRecordsFromAFreshStart)
{
    ASSERT_TRUE(log.StartLiveLog(StartAt("extremes.leq")));
    // A started log begins with bounds that any ordinary level replaces, 0 for the highest and 200
    // for the lowest, unlike the display defaults after a reset. The first record therefore sets
    // both extremes, and the quieter second one must leave them alone.
    EXPECT_EQ(log.HighestLevel(), 0.0);
    EXPECT_EQ(log.LowestLevel(), 200.0);
    LiveRecordValues loud = IntervalAt(1);
    loud.maxLevel = 101.0;
    loud.peak = 130.0;
    loud.minLevel = 33.0;
    ASSERT_TRUE(log.AppendLiveRecord(loud));
    ASSERT_TRUE(log.AppendLiveRecord(IntervalAt(2)));
    EXPECT_EQ(log.HighestLevel(), 101.0);
    EXPECT_EQ(log.LowestLevel(), 33.0);
    EXPECT_EQ(log.HighestPeak(), 130.0);
}

// What a live British log shows while it runs is what the saved file gives when loaded.
TEST_F(CLiveLogTest, BritishPeriodAndRollingValuesMatchTheReloadedFile)
{
    UseGuideline(kGuidelineBritish, 120);
    environment.now = 1700000000;  // the first period ends 100 s into the log
    const LiveLogStart start = StartAt("british.leq");
    ASSERT_TRUE(log.StartLiveLog(start));
    for (std::uint32_t t = 1; t <= 400; ++t) {
        ASSERT_TRUE(log.AppendLiveRecord(IntervalAt(t)));
    }
    double period = 0.0, rolling = 0.0;
    ASSERT_TRUE(log.GetLiveLeqs(period, rolling));
    // The live values are doubles while the records and the rolling series hold floats, so they
    // are narrowed before the exact comparison.
    EXPECT_EQ(static_cast<float>(period), log.Records().back().periodLeq);
    EXPECT_EQ(static_cast<float>(rolling), log.RollingSeries().back());
    // Record 101 opens the second period: its period value is its own interval.
    EXPECT_FLOAT_EQ(log.Records()[100].periodLeq, log.Records()[100].intervalLeq);
    ASSERT_TRUE(log.StopLiveLog(0.05));

    CLeqData loaded;
    bool noData = false;
    ASSERT_TRUE(loaded.Load(start.path, noData));
    ASSERT_EQ(loaded.RecordCount(), 400u);
    for (std::size_t i = 0; i < 400; ++i) {
        EXPECT_EQ(loaded.Records()[i].periodLeq, log.Records()[i].periodLeq) << i;
        // Record 120 is the one whose window first spans the whole log recorded so far: live it
        // answers with the session Leq, the loaded (longer) log with the span.
        if (i != 120) {
            EXPECT_EQ(loaded.RollingSeries()[i], log.RollingSeries()[i]) << i;
        }
    }
    // Times start at 1, so index 120 holds the record of t = 121, the first one lying 120 s after
    // another record, which is the rolling length set above.
    EXPECT_EQ(log.RollingSeries()[120], log.Records()[120].sessionLeq);
    EXPECT_EQ(loaded.Header().recordCount, 400u);
    EXPECT_DOUBLE_EQ(loaded.Header().sensitivityStop, 0.05);
    // Stopping ends the live values, although the records and series stay readable.
    EXPECT_FALSE(log.GetLiveLeqs(period, rolling));
}

TEST_F(CLiveLogTest, OctaveRecordsWithTenAndElevenBands)
{
    // The second pass starts again under the same file name. The size check near the end of the
    // loop expects a single record, so the new file must replace the old one and not extend it.
    for (int bandCount : {10, 11}) {
        UseOctaveLogging({1, 2});
        ASSERT_TRUE(log.StartLiveLog(StartAt("octave.leq")));
        ASSERT_TRUE(log.IsOctave());
        EXPECT_TRUE(log.CurrentOctaveLogging());
        LiveBandValues bands;
        bands.bandCount = bandCount;
        for (int i = 0; i < kBandCount; ++i) {
            bands.min[i] = 10.0 + i;
            bands.max[i] = 30.0 + i;
            bands.level[i] = 20.0 + i;
            bands.sessionLeq[i] = 25.0 + i;
            bands.intervalLeq[i] = 22.0 + i;
        }
        ASSERT_TRUE(log.AppendLiveRecord(IntervalAt(1), bands));
        const OctaveLogRecord& record = log.OctaveRecords().back();
        // With 10 bands the input moves up one slot and slot 0 is marked unused; with 11 it goes
        // in unshifted. Slot 3 thus holds input 2 and a minimum of 12.0 in the first pass, and
        // input 3 and 13.0 in the second.
        const int shift = bandCount == 10 ? 1 : 0;
        for (int slot = 0; slot < kBandCount; ++slot) {
            if (slot < shift) {
                for (const float* array : {record.bandMin, record.bandMax, record.bandLevel,
                                           record.bandSessionLeq, record.bandIntervalLeq}) {
                    EXPECT_EQ(array[slot], kUnusedBand);
                }
                continue;
            }
            const int value = slot - shift;
            EXPECT_EQ(record.bandMin[slot], 10.0f + value) << bandCount << " " << slot;
            EXPECT_EQ(record.bandMax[slot], 30.0f + value);
            EXPECT_EQ(record.bandLevel[slot], 20.0f + value);
            EXPECT_EQ(record.bandSessionLeq[slot], 25.0f + value);
            EXPECT_EQ(record.bandIntervalLeq[slot], 22.0f + value);
        }
        // Flagged bands get a period series entry, the others none.
        EXPECT_EQ(log.BandPeriodSeries(1).size(), 1u);
        EXPECT_EQ(log.BandPeriodSeries(2).size(), 1u);
        EXPECT_TRUE(log.BandPeriodSeries(3).empty());
        // With a single record in the period, the period value equals the interval Leq of that
        // record.
        EXPECT_EQ(log.BandPeriodSeries(2)[0], record.bandIntervalLeq[2]);
        // A positive band session Leq below every broadband minimum lowers the lowest level.
        EXPECT_EQ(log.LowestLevel(), record.bandSessionLeq[1]);
        EXPECT_EQ(FileBytes(dir.File("octave.leq")).size(),
                  sizeof(LogHeader) + sizeof(LogInfoRecord) + sizeof(OctaveLogRecord));
        ASSERT_TRUE(log.StopLiveLog(1.0));
    }
}

// A chosen band louder than every broadband maximum raises the scale's highest level only; the
// log's highest Lmax stays the largest maxLevel.
TEST_F(CLiveLogTest, BandSessionLeqRaisesTheScaleButNotTheHighestLmax)
{
    UseOctaveLogging({6});
    ASSERT_TRUE(log.StartLiveLog(StartAt("bands.leq")));
    // The band count keeps its default, which has to be 10 or 11 or the appends would be refused.
    // Filling every band with 111 makes the result independent of the slot shift.
    LiveBandValues bands;
    bands.sessionLeq.fill(111.0);
    bands.intervalLeq.fill(111.0);
    LiveRecordValues loudest = IntervalAt(1);
    loudest.maxLevel = 92.0;
    ASSERT_TRUE(log.AppendLiveRecord(loudest, bands));
    ASSERT_TRUE(log.AppendLiveRecord(IntervalAt(2), bands));
    EXPECT_EQ(log.HighestLevel(), 111.0);
    EXPECT_EQ(log.HighestMaxLevel(), 92.0);
    ASSERT_TRUE(log.StopLiveLog(1.0));

    CLeqData loaded;
    bool noData = false;
    ASSERT_TRUE(loaded.Load(dir.File("bands.leq"), noData));
    EXPECT_EQ(loaded.HighestLevel(), 111.0);
    EXPECT_EQ(loaded.HighestMaxLevel(), 92.0);
}

// A plain log refuses records with bands, an octave log refuses records without them, and band
// counts just outside 10 and 11 are refused too. A refused record must leave no trace, neither in
// the record count nor in the file size.
TEST_F(CLiveLogTest, RecordFormMustMatchTheLog)
{
    LiveBandValues bands;
    ASSERT_TRUE(log.StartLiveLog(StartAt("plain.leq")));
    EXPECT_FALSE(log.AppendLiveRecord(IntervalAt(1), bands));
    ASSERT_TRUE(log.StopLiveLog(1.0));

    UseOctaveLogging({});
    ASSERT_TRUE(log.StartLiveLog(StartAt("octave.leq")));
    EXPECT_FALSE(log.AppendLiveRecord(IntervalAt(1)));
    for (int count : {0, 9, 12}) {
        bands.bandCount = count;
        EXPECT_FALSE(log.AppendLiveRecord(IntervalAt(1), bands)) << count;
    }
    EXPECT_EQ(log.RecordCount(), 0u);
    EXPECT_EQ(FileBytes(dir.File("octave.leq")).size(), sizeof(LogHeader) + sizeof(LogInfoRecord));
}

// --- Correction change -------------------------------------------------------------------------

TEST_F(CLiveLogTest, CorrectionChangeMovesEveryRecordInMemoryAndInTheRewrittenFile)
{
    UseOctaveLogging({3});
    environment.settings.leqCorrection = 1.0;
    environment.settings.levelCorrection = 2.0;
    const LiveLogStart start = StartAt("corrected.leq");
    ASSERT_TRUE(log.StartLiveLog(start));
    LiveBandValues bands;
    bands.intervalLeq.fill(40.0);
    bands.sessionLeq.fill(41.0);
    bands.min.fill(30.0);
    for (std::uint32_t t = 1; t <= 3; ++t) {
        ASSERT_TRUE(log.AppendLiveRecord(IntervalAt(t), bands));
    }
    // Both lists are copied, because the correction change alters the log's own records and
    // rolling series in place.
    const RecordList<OctaveLogRecord> before = log.OctaveRecords();
    const std::vector<float> rollingBefore = log.RollingSeries();
    // The request alone changes nothing that is checked here; the append after it carries it out.
    // The shift is the new correction minus the old one: 0.5 - 1.0 = -0.5 for Leq values and 3.0 -
    // 2.0 = +1.0 for levels and peaks.
    log.RequestCorrectionChange(0.5, 3.0);  // Leq -0.5, level +1.0
    ASSERT_TRUE(log.AppendLiveRecord(IntervalAt(4), bands));
    EXPECT_EQ(observer.corrections, 1);
    EXPECT_EQ(observer.leqCorrection, 0.5);
    EXPECT_EQ(log.Header().leqCorrection, 0.5);
    EXPECT_EQ(log.Header().levelCorrection, 3.0);

    CLeqData loaded;
    bool noData = false;
    ASSERT_TRUE(loaded.Load(start.path, noData));
    ASSERT_EQ(loaded.RecordCount(), 4u);
    EXPECT_EQ(loaded.Header().leqCorrection, 0.5);
    for (std::size_t i = 0; i < before.size(); ++i) {
        // The same expectations run over the record in memory and the one read back, so a change
        // applied to just one of the two would fail.
        for (const OctaveLogRecord* after : {&log.OctaveRecords()[i], &loaded.OctaveRecords()[i]}) {
            EXPECT_FLOAT_EQ(after->minLevel, before[i].minLevel + 1.0f);
            EXPECT_FLOAT_EQ(after->maxLevel, before[i].maxLevel + 1.0f);
            EXPECT_FLOAT_EQ(after->level, before[i].level + 1.0f);
            EXPECT_FLOAT_EQ(after->peak, before[i].peak + 1.0f);
            EXPECT_FLOAT_EQ(after->sessionLeq, before[i].sessionLeq - 0.5f);
            // Interval Leq and band values don't take part in the shift and must stay exactly
            // equal. The comparison after this covers five times the size of bandSessionLeq
            // starting at that field, so it rests on the order of the fields in the record.
            EXPECT_EQ(after->intervalLeq, before[i].intervalLeq);
            EXPECT_EQ(std::memcmp(after->bandSessionLeq, before[i].bandSessionLeq,
                                  5 * sizeof after->bandSessionLeq),
                      0);
        }
        EXPECT_FLOAT_EQ(log.OctaveRecords()[i].periodLeq, before[i].periodLeq - 0.5f);
        EXPECT_FLOAT_EQ(log.RollingSeries()[i], rollingBefore[i] - 0.5f);
    }
    // The record that carried the change was made under the old correction and moved with it.
    EXPECT_FLOAT_EQ(log.OctaveRecords()[3].maxLevel,
                    static_cast<float>(IntervalAt(4).maxLevel + 1.0));
    // Appends go on into the rewritten file.
    ASSERT_TRUE(log.AppendLiveRecord(IntervalAt(5), bands));
    ASSERT_TRUE(loaded.Load(start.path, noData));
    EXPECT_EQ(loaded.RecordCount(), 5u);
    // Rewriting must leave a single file in the folder, with no temporary beside it.
    EXPECT_EQ(FilesIn(dir.File("")), 1u);
}

// --- Realignment -------------------------------------------------------------------------------

TEST_F(CLiveLogTest, RealignRebuildsTheSecondLastRecordFromItsNeighbours)
{
    ASSERT_TRUE(log.StartLiveLog(StartAt("realign.leq")));
    for (std::uint32_t t : {0u, 1u, 2u}) {
        ASSERT_TRUE(log.AppendLiveRecord(IntervalAt(t)));
    }
    // Time 3 is skipped here. Once the record at 5 follows, this one is the second last, the one a
    // realignment moves.
    LiveRecordValues offGrid = IntervalAt(4, 2.0);
    offGrid.temperature = 10.0;
    offGrid.humidity = 50.0;
    offGrid.windDirection = 300.0;
    ASSERT_TRUE(log.AppendLiveRecord(offGrid));
    LiveRecordValues next = IntervalAt(5);
    next.temperature = 20.0;
    next.humidity = 70.0;
    next.windDirection = 100.0;
    ASSERT_TRUE(log.AppendLiveRecord(next));
    const std::vector<char> fileBefore = FileBytes(dir.File("realign.leq"));

    ASSERT_TRUE(log.RealignRecord(1));
    const LogRecord& a = log.Records()[2];
    const LogRecord& m = log.Records()[3];
    const LogRecord& b = log.Records()[4];
    // The new time is that of the record before plus the step, 2 + 1 = 3. The level fields become
    // plain means of the two neighbours, and the duration is taken from the earlier one.
    EXPECT_EQ(m.time, 3u);
    EXPECT_FLOAT_EQ(m.level, (a.level + b.level) / 2);
    EXPECT_FLOAT_EQ(m.maxLevel, (a.maxLevel + b.maxLevel) / 2);
    EXPECT_FLOAT_EQ(m.sessionLeq, (a.sessionLeq + b.sessionLeq) / 2);
    EXPECT_FLOAT_EQ(m.intervalLeq, (a.intervalLeq + b.intervalLeq) / 2);
    EXPECT_EQ(m.duration, a.duration);
    // Weather the neighbour A lacks still averages in when M had a value of its own.
    EXPECT_FLOAT_EQ(m.temperature, (kNotRecorded + 20.0f) / 2);
    EXPECT_FLOAT_EQ(m.humidity, (kNotRecorded + 70.0f) / 2);
    EXPECT_FLOAT_EQ(m.windSpeed, kNotRecorded);  // M had none
    // Wind direction is averaged as an ordinary number and then reduced modulo 360, so it is not a
    // mean taken around the circle.
    EXPECT_FLOAT_EQ(m.windDirection, std::fmod((kNotRecorded + 100.0f) / 2, 360.0f));
    // Only memory changes.
    EXPECT_EQ(FileBytes(dir.File("realign.leq")), fileBefore);

    // The two records before M are one second apart: another step is refused.
    EXPECT_FALSE(log.RealignRecord(2));
}

TEST_F(CLiveLogTest, RealignWithFewRecords)
{
    EXPECT_FALSE(log.RealignRecord(1));  // not live
    ASSERT_TRUE(log.StartLiveLog(StartAt("few.leq")));
    ASSERT_TRUE(log.AppendLiveRecord(IntervalAt(1)));
    ASSERT_TRUE(log.AppendLiveRecord(IntervalAt(5)));
    // With two records there is no neighbour on both sides, so the call succeeds without changing
    // anything and the time stays 5.
    EXPECT_TRUE(log.RealignRecord(1));
    EXPECT_EQ(log.Records()[1].time, 5u);
    ASSERT_TRUE(log.AppendLiveRecord(IntervalAt(7)));
    EXPECT_TRUE(log.RealignRecord(3));  // three records: no step to check
    // Counted from the first record: 1 + 3 = 4. The step check needs two records before the one
    // being moved, and here there is just one.
    EXPECT_EQ(log.Records()[1].time, 4u);
}

// The graph binary-searches record times and draws overload marks from the log's own index of
// overloaded records: both must follow appends and a realignment that moves a time.
TEST_F(CLiveLogTest, OverloadIndexAndTimeOrderFollowAppendsAndRealignment)
{
    ASSERT_TRUE(log.StartLiveLog(StartAt("order.leq")));
    for (std::uint32_t t : {1u, 5u, 6u}) {
        LiveRecordValues values = IntervalAt(t);
        // Overloads the first and the third record, so the index holds positions 0 and 2. It
        // stores positions and not times, which is why moving a time later leaves it valid.
        values.overload = t != 5;
        ASSERT_TRUE(log.AppendLiveRecord(values));
    }
    EXPECT_EQ(log.OverloadedRecords(), (std::vector<std::size_t>{0, 2}));
    EXPECT_TRUE(log.RecordTimesAscending());

    ASSERT_TRUE(log.RealignRecord(10));  // the middle record moves to 11, after its successor
    EXPECT_EQ(log.Records()[1].time, 11u);
    EXPECT_FALSE(log.RecordTimesAscending());
    LiveRecordValues last = IntervalAt(12);
    last.overload = true;
    ASSERT_TRUE(log.AppendLiveRecord(last));
    EXPECT_EQ(log.OverloadedRecords(), (std::vector<std::size_t>{0, 2, 3}));
    // The times are now 1, 11, 6, 12. The last one is the largest, but an append in order must not
    // hide the break further back.
    EXPECT_FALSE(log.RecordTimesAscending());
}

// --- Refusals and stop -------------------------------------------------------------------------

TEST_F(CLiveLogTest, WhileLiveResetLoadAndStartAreRefused)
{
    const LiveLogStart start = StartAt("live.leq");
    ASSERT_TRUE(log.StartLiveLog(start));
    ASSERT_TRUE(log.AppendLiveRecord(IntervalAt(1)));
    // Starts as true so that the check below shows Load clearing it even when it refuses to load.
    bool noData = true;
    EXPECT_FALSE(log.Reset());
    EXPECT_FALSE(log.Load(start.path, noData));
    EXPECT_FALSE(noData);
    EXPECT_FALSE(log.StartLiveLog(StartAt("other.leq")));
    // The refusal comes before the disk is touched, so the second name is never created.
    EXPECT_FALSE(std::filesystem::exists(dir.File("other.leq")));
    EXPECT_EQ(log.RecordCount(), 1u);

    ASSERT_TRUE(log.StopLiveLog(0.05));
    EXPECT_FALSE(log.StopLiveLog(0.05));
    EXPECT_FALSE(log.AppendLiveRecord(IntervalAt(2)));
    EXPECT_EQ(log.RecordCount(), 1u);  // a stopped log stays until reset
    EXPECT_TRUE(log.Load(start.path, noData));
    EXPECT_TRUE(log.Reset());
    EXPECT_EQ(log.RecordCount(), 0u);
}

TEST_F(CLiveLogTest, StopWritesCountAndStopSensitivityIntoTheFileHeader)
{
    const LiveLogStart start = StartAt("stop.leq");
    ASSERT_TRUE(log.StartLiveLog(start));
    for (std::uint32_t t = 1; t <= 3; ++t) {
        ASSERT_TRUE(log.AppendLiveRecord(IntervalAt(t)));
    }
    LogHeader header{};
    std::memcpy(&header, FileBytes(start.path).data(), sizeof header);
    // While recording, the count in the file header stays 0 although three records are already on
    // disk, and stopping fills it in. A reader of a running log therefore can't rely on that
    // field.
    EXPECT_EQ(header.recordCount, 0u);
    ASSERT_TRUE(log.StopLiveLog(0.0421));
    const std::vector<char> bytes = FileBytes(start.path);
    ASSERT_EQ(bytes.size(), sizeof(LogHeader) + sizeof(LogInfoRecord) + 3 * sizeof(LogRecord));
    std::memcpy(&header, bytes.data(), sizeof header);
    EXPECT_EQ(header.recordCount, 3u);
    EXPECT_DOUBLE_EQ(header.sensitivityStop, 0.0421);
    EXPECT_FALSE(log.IsLive());
}

// A write that fails (disk full) must neither shift the records after it nor lose the record:
// the file catches up as soon as writing works again.
TEST_F(CLiveLogTest, FailedRecordWriteIsCaughtUpLater)
{
    const LiveLogStart start = StartAt("full.leq");
    ASSERT_TRUE(log.StartLiveLog(start));
    ASSERT_TRUE(log.AppendLiveRecord(IntervalAt(1)));
    const std::size_t oneRecord = sizeof(LogHeader) + sizeof(LogInfoRecord) + sizeof(LogRecord);
    {
        // The limit leaves room for 20 bytes of the second record. The size check below expects
        // that fragment to be gone again, since later records would otherwise begin at a shifted
        // offset.
        ScopedFileSizeLimit full(oneRecord + 20);          // the next record fits only in part
        EXPECT_TRUE(log.AppendLiveRecord(IntervalAt(2)));  // kept in memory
        EXPECT_FALSE(log.FileInStep());
        EXPECT_EQ(FileBytes(start.path).size(), oneRecord);
    }
    // This append writes the missed record first and then its own, so the file ends up with all
    // three in order.
    ASSERT_TRUE(log.AppendLiveRecord(IntervalAt(3)));
    EXPECT_TRUE(log.FileInStep());
    CLeqData loaded;
    bool noData = false;
    ASSERT_TRUE(loaded.Load(start.path, noData));
    ASSERT_EQ(loaded.RecordCount(), 3u);
    EXPECT_EQ(std::memcmp(loaded.Records().data(), log.Records().data(), 3 * sizeof(LogRecord)), 0);
}

}  // namespace
}  // namespace quorvant
