// Text export of a week of one-second records (Generic, fixed widths, weather columns) against
// the physical limit of the same job: writing a buffer of the export's size to the same folder.
// Both run in this process, side by side, so the ratio does not depend on the machine.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "leq/CLeqData.h"
#include "leq/CLeqFileWriter.h"
#include "report/CReportWriters.h"
#include "report/ReportPage.h"
#include "report/TextExportFile.h"
#include "report/ZoomState.h"
#include "support/RatioReporter.h"

namespace quorvant {
namespace {

// Times the text export of a synthetic week of 604800 records and, for comparison, a plain write
// of as many bytes. Both benchmarks share the WeekLog from TheLog(), which is built on first use,
// outside the timed loops, and removes its folder when the process exits. ExportSize() links the
// two: it supplies the byte count for the export's throughput and the length of the comparison
// buffer. main passes the pair of names and the target ratio to RunWithRatios.
constexpr std::uint32_t kWeekOfSeconds = 7 * 86400;
constexpr std::uint32_t kStartTime = 1715713200;
constexpr double kTargetRatio = 6.0;

class WeekLog {
public:
    WeekLog()
    {
        // mkdtemp overwrites the six X in place, so the path has to be a writable string, and it
        // becomes m_folder only after the call succeeded.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "quorvant-export-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        m_folder = pattern;
        bool noData = false;
        // The records go through a real log file and back, so the export works on data loaded by
        // CLeqData, not on the generated vector.
        if (!WriteLeqFile(m_folder + "/week.leq", Header(), Info(), Records()) ||
            !m_log.Load(m_folder + "/week.leq", noData)) {
            std::abort();
        }
        // The view is derived from the log, so it can be set only after Load().
        m_page.zoom = WholeLogView(m_log);
        m_page.options.includeWeather = true;
    }
    ~WeekLog() { std::filesystem::remove_all(m_folder); }

    IPrintLog& Writer() { return m_writers.ForExport(); }
    std::string Path(const char* name) const { return m_folder + "/" + name; }

private:
    static LogHeader Header()
    {
        LogHeader header{};
        header.version = kCurrentLogVersion;
        header.flags = kLogFlagWeather;
        header.startTime = kStartTime;
        return header;
    }

    static LogInfoRecord Info()
    {
        LogInfoRecord info{};
        info.tag = kLogInfoTag;
        info.guideline = kGuidelineGeneric;
        return info;
    }

    // Makes repeatable values that differ from line to line. For t = 1000, 1000 % 613 = 387 gives
    // a level of 45 + 387 * 0.07 = 72.09 and a peak of 93.79, and the overload flag is set. Times
    // run from 1 to 604800, with no record at 0.
    static std::vector<LogRecord> Records()
    {
        std::vector<LogRecord> records;
        records.reserve(kWeekOfSeconds);
        for (std::uint32_t t = 1; t <= kWeekOfSeconds; ++t) {
            const float level = 45.0f + static_cast<float>(t % 613) * 0.07f;
            LogRecord record{};
            record.time = t;
            record.level = level;
            record.minLevel = level - 2.3f;
            record.maxLevel = level + 4.1f;
            record.sessionLeq = 63.4f + static_cast<float>(t % 17) * 0.01f;
            record.intervalLeq = level;
            record.duration = 1.0f;
            record.overload = t % 1000 == 0;
            record.peak = level + 21.7f;
            record.temperature = 14.0f + static_cast<float>(t % 50) * 0.1f;
            record.humidity = 55.0f + static_cast<float>(t % 30);
            record.windSpeed = static_cast<float>(t % 90) * 0.1f;
            record.windDirection = static_cast<float>(t % 360);
            record.reserved = kNotRecorded;
            records.push_back(record);
        }
        return records;
    }

    // The order matters: m_page is built from m_log and m_writers from m_page, and members are
    // initialised in the order of declaration.
    std::string m_folder;
    CLeqData m_log;
    ReportPage m_page{m_log};
    CReportWriters m_writers{m_page};
};

WeekLog& TheLog()
{
    static WeekLog log;
    return log;
}

// 0 means not measured yet.
std::uintmax_t g_exportSize = 0;

// The size of the export, measured once whichever benchmark runs first.
std::uintmax_t ExportSize()
{
    if (g_exportSize == 0) {
        WeekLog& log = TheLog();
        const std::string path = log.Path("size.txt");
        // The options must match those in BM_ExportWeekGenericWeather, or the buffer would have
        // another size than the timed export.
        if (!ExportTextFile(log.Writer(), path, {false, 0, false})) {
            std::abort();
        }
        g_exportSize = std::filesystem::file_size(path);
        std::filesystem::remove(path);
    }
    return g_exportSize;
}

void BM_ExportWeekGenericWeather(benchmark::State& state)
{
    WeekLog& log = TheLog();
    const std::string path = log.Path("export.txt");
    for (auto _ : state) {
        if (!ExportTextFile(log.Writer(), path, {false, 0, false})) {
            // Google Benchmark does not leave the loop by itself after SkipWithError, hence the
            // break.
            state.SkipWithError("export failed");
            break;
        }
    }
    // Read before the file is removed; storing it also spares ExportSize() on the next line an
    // export of its own.
    g_exportSize = std::filesystem::file_size(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * ExportSize()));
    std::filesystem::remove(path);
}

// The same number of bytes written to the same folder with one buffered write.
void BM_WriteSameSizeBuffer(benchmark::State& state)
{
    WeekLog& log = TheLog();
    const std::string path = log.Path("buffer.txt");
    // Filled before the loop, so neither the allocation nor a first export inside ExportSize() is
    // timed, even when this benchmark runs alone.
    const std::vector<char> buffer(ExportSize(), 'x');
    for (auto _ : state) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        // Closing flushes the stream's buffer, so the flush counts in the time and its failure
        // shows in the check below.
        file.close();
        if (!file) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * buffer.size()));
    std::filesystem::remove(path);
}

BENCHMARK(BM_ExportWeekGenericWeather)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSameSizeBuffer)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvant

int main(int argc, char** argv)
{
    // The two names must equal the function names registered with BENCHMARK above; renaming a
    // function means changing its string here too.
    return quorvant::bench::RunWithRatios(
        argc, argv,
        {{"BM_ExportWeekGenericWeather", "BM_WriteSameSizeBuffer", quorvant::kTargetRatio,
          "week export / same-size buffer write"}});
}
