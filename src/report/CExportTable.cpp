/*
 * Writes the header line and then the rows of the log table, in fixed-width cells or with a tab
 * after each cell. Write picks the plain or the octave record list, and WriteRows walks the range
 * once: records that do not end a row are gathered in m_interval, and one that does is formatted
 * by FormatRow. Cells collect in m_rows, which goes to the writer in blocks. The range must lie
 * inside the record list, since its ends are used as indexes unchecked.
 */
#include "report/CExportTable.h"

#include "leq/CLeqData.h"
#include "report/CTextExportWriter.h"
#include "report/FixedNumberText.h"
#include "report/ReportPage.h"
#include "report/ReportTexts.h"

namespace quorvant {

namespace {

constexpr std::size_t kTimeWidth = 11;
constexpr std::size_t kOverloadWidth = 7;
constexpr std::size_t kLevelWidth = 9;
constexpr std::size_t kPeakWidth = 12;
constexpr std::size_t kBandWidth = 18;
constexpr std::size_t kTemperatureWidth = 9;
constexpr std::size_t kDirectionWidth = 12;
constexpr std::size_t kSpeedWidth = 16;
constexpr std::size_t kHumidityWidth = 16;

// Rows go to the file once they fill this much.
constexpr std::size_t kRowsWrittenAtOnce = std::size_t{1} << 16;

// The braces fill RowLevels by position, so the order here must follow that struct's fields.
template <class Record>
RowLevels OwnLevels(const Record& record)
{
    return {record.level,       record.minLevel,      record.maxLevel,  record.peak,
            record.temperature, record.windDirection, record.windSpeed, record.humidity};
}

double FahrenheitOf(double celsius)
{
    return celsius * 1.8 + 32.0;
}

constexpr std::size_t kLeqWidth = 11;
constexpr std::size_t kWideLeqWidth = 12;

}  // namespace

std::size_t LeqColumnWidth(std::int32_t weightingCode)
{
    return weightingCode == kWeightingAU ? kWideLeqWidth : kLeqWidth;
}

std::string WeatherHeader(const ReportPage& page, bool tabSeparated, const char* fixedFormat,
                          const char* tabFormat)
{
    const bool weatherLogged = (page.log.Header().flags & kLogFlagWeather) != 0;
    if (!weatherLogged || !page.options.includeWeather) {
        return "";
    }
    return FormatText(tabSeparated ? tabFormat : fixedFormat, page.options.fahrenheit ? 'F' : 'C');
}

// The log and the layout are held by reference and must outlive the table. The temperature unit
// and start time are copied, so later changes to them do not reach the rows.
CExportTable::CExportTable(ReportPage& page, const ExportTableLayout& layout, bool tabSeparated)
    : m_log(page.log),
      m_layout(layout),
      m_tab(tabSeparated),
      m_fahrenheit(page.options.fahrenheit),
      m_useLogInfo(ReportsLogInfo(page)),
      m_clock(page.log.Header().startTime)
{
}

void CExportTable::Write(CTextExportWriter& writer, const ReportResults& range,
                         std::uint32_t reportInterval)
{
    writer.Line(m_layout.header + m_layout.weatherHeader);
    if (m_log.IsOctave()) {
        WriteRows(writer, m_log.OctaveRecords(), range, reportInterval);
    } else {
        WriteRows(writer, m_log.Records(), range, reportInterval);
    }
}

template <class Record>
void CExportTable::WriteRows(CTextExportWriter& writer, const RecordList<Record>& records,
                             const ReportResults& range, std::uint32_t reportInterval)
{
    // An interval no longer than the first record's time, or a list of fewer than two records,
    // gives one row per record.
    const bool intervalRows =
        reportInterval > 0 && records.size() >= 2 && reportInterval > records.front().time;
    m_interval.Clear();
    std::uint32_t lastRowTime = records[range.first].time;
    for (std::size_t k = range.first; k <= range.last; ++k) {
        // Without period rows, records at 1, 2, 3 ... s and an interval of 5 give a row at 1, fold
        // 2 to 5, and end the next row at 6, as 6 - 1 reaches 5.
        if (intervalRows && !EndsRow(records, k, range, reportInterval, lastRowTime)) {
            m_interval.Add(records[k]);
            continue;
        }
        // The row's own record is not folded in: it stamps the row and gives its Leq columns.
        const RowLevels levels = m_interval.Count() > 0 ? m_interval.Mean() : OwnLevels(records[k]);
        FormatRow(records, k, levels, range.leqFromSpanSeries);
        // Checked between rows, so each block holds whole rows and the buffer passes the limit by
        // less than one row.
        if (m_rows.Size() >= kRowsWrittenAtOnce) {
            writer.WriteBytes(m_rows.Text());
            m_rows.Clear();
        }
        m_interval.Clear();
        lastRowTime = records[k].time;
    }
    writer.WriteBytes(m_rows.Text());
    m_rows.Clear();
}

template <class Record>
bool CExportTable::EndsRow(const RecordList<Record>& records, std::size_t k,
                           const ReportResults& range, std::uint32_t reportInterval,
                           std::uint32_t lastRowTime) const
{
    // The first and last records of the range always get a row. Returning here for the last one
    // also keeps records[k + 1] below inside the range.
    if (k == range.first || k == range.last) {
        return true;
    }
    // Here a row ends on the last record before the period index changes, not after a fixed
    // elapsed time.
    if (m_layout.periodLength > 0 && reportInterval == m_layout.periodLength) {
        return OpensPeriod(records[k].time, records[k + 1].time);
    }
    // The times are unsigned: without the first test, a time before lastRowTime would wrap to a
    // huge difference and end a row.
    return records[k].time >= lastRowTime && records[k].time - lastRowTime >= reportInterval;
}

bool CExportTable::OpensPeriod(std::uint32_t previousTime, std::uint32_t time) const
{
    return m_log.PeriodIndex(previousTime, m_useLogInfo) != m_log.PeriodIndex(time, m_useLogInfo);
}

template <class Record>
void CExportTable::FormatRow(const RecordList<Record>& records, std::size_t k,
                             const RowLevels& levels, bool leqFromSpanSeries)
{
    const Record& record = records[k];
    const std::size_t cellStart = m_rows.Size();
    m_rows.Append(m_clock.Text(record.time));
    EndCell(cellStart, kTimeWidth);
    TextCell(record.overload != 0 ? "*" : " ", kOverloadWidth);
    const std::vector<float>& spanSeries = m_log.SpanSeries();
    const double leq =
        leqFromSpanSeries && k < spanSeries.size() ? spanSeries[k] : record.sessionLeq;
    NumberCell(leq, 1, m_layout.leqWidth);
    if (m_layout.periodWidth > 0) {
        NumberCell(record.periodLeq, 1, m_layout.periodWidth);
    }
    NumberCell(levels.level, 1, kLevelWidth);
    NumberCell(levels.minLevel, 1, kLevelWidth);
    NumberCell(levels.maxLevel, 1, kLevelWidth);
    NumberCell(levels.peak, 1, kPeakWidth);
    // The band part is compiled for octave records alone. All session columns come before all
    // period columns, and the headings must keep the same order.
    if constexpr (std::is_same_v<Record, OctaveLogRecord>) {
        for (const int band : m_layout.bands) {
            NumberCell(record.bandSessionLeq[band], 1, kBandWidth);
        }
        for (const int band : m_layout.bands) {
            const std::vector<float>& series = m_log.BandPeriodSeries(band);
            NumberCell(k < series.size() ? series[k] : 0.0, 1, kBandWidth);
        }
    }
    if (!m_layout.weatherHeader.empty()) {
        WeatherCells(levels);
    }
    // The comparison is with the record just before it in the log, not with the previous row, so
    // record 0 gets no marker.
    if (m_layout.periodMarkers && k > 0 && OpensPeriod(records[k - 1].time, record.time)) {
        m_rows.Append(m_tab ? "\tNew Period" : "  New Period");
    }
    m_rows.Append(kLineEnd);
}

void CExportTable::WeatherCells(const RowLevels& levels)
{
    // The stored value is tested before any conversion. A missing one prints as "." so that later
    // cells keep their columns; 20 degrees Celsius prints as 68 in Fahrenheit.
    if (TemperatureAvailable(levels.temperature)) {
        // The header names the unit the page shows, so the values follow it.
        const double shown = m_fahrenheit ? FahrenheitOf(levels.temperature) : levels.temperature;
        NumberCell(shown, 0, kTemperatureWidth);
    } else {
        TextCell(".", kTemperatureWidth);
    }
    const auto optionalCell = [this](double value, int precision, std::size_t width) {
        if (WeatherValueAvailable(value)) {
            NumberCell(value, precision, width);
        } else {
            TextCell(".", width);
        }
    };
    optionalCell(levels.windDirection, 0, kDirectionWidth);
    optionalCell(levels.windSpeed, 1, kSpeedWidth);
    optionalCell(levels.humidity, 0, kHumidityWidth);
}

void CExportTable::NumberCell(double value, int precision, std::size_t width)
{
    // Room is requested before writing, with one byte over for the tab; Commit then takes the end
    // of what was written.
    char* at = m_rows.Room(kFixedTextRoom + width + 1);
    if (m_tab) {
        char* end = PutFixed(at, value, precision);
        *end++ = '\t';
        m_rows.Commit(end);
    } else {
        m_rows.Commit(PutFixedCell(at, value, precision, width));
    }
}

void CExportTable::TextCell(const char* text, std::size_t width)
{
    const std::size_t cellStart = m_rows.Size();
    m_rows.Append(text);
    EndCell(cellStart, width);
}

void CExportTable::EndCell(std::size_t cellStart, std::size_t width)
{
    if (m_tab) {
        m_rows.Append("\t");
    } else {
        m_rows.PadTo(cellStart, width);
    }
}

}  // namespace quorvant
