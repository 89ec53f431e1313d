#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "leq/RecordList.h"
#include "report/CClockTextCache.h"
#include "report/IntervalAccumulator.h"
#include "report/ReportResults.h"
#include "report/TextRows.h"

namespace quorvant {

class CLeqData;
class CTextExportWriter;
struct ReportPage;

// How one guideline lays out the log table of its text export.
struct ExportTableLayout {
    std::string header;           // column header line without the weather part (UTF-8)
    std::string weatherHeader;    // weather part of the header; empty: no weather columns
    std::size_t leqWidth = 11;    // the Leq (session Leq) column
    std::size_t periodWidth = 0;  // the period Leq column; 0: the table has none
    std::vector<int> bands;       // octave bands with session and period columns
    bool periodMarkers = false;   // "New Period" after a row whose record opens a period
    std::uint32_t periodLength =
        0;  // a report interval of this many seconds gives one row per period
};

// The Leq column is one character wider for the two-letter weighting "AU".
std::size_t LeqColumnWidth(std::int32_t weightingCode);

// The weather part of a column header (with the temperature unit for "%c"), or "" when the table
// shows no weather columns: the log holds none or the page leaves them out.
std::string WeatherHeader(const ReportPage& page, bool tabSeparated, const char* fixedFormat,
                          const char* tabFormat);

// The log table of a text export: one row per record, or per report interval with the records
// in between folded into the row. The records are read once, straight from the log.
class CExportTable {
public:
    CExportTable(ReportPage& page, const ExportTableLayout& layout, bool tabSeparated);

    void Write(CTextExportWriter& writer, const ReportResults& range, std::uint32_t reportInterval);

private:
    template <class Record>
    void WriteRows(CTextExportWriter& writer, const RecordList<Record>& records,
                   const ReportResults& range, std::uint32_t reportInterval);
    template <class Record>
    bool EndsRow(const RecordList<Record>& records, std::size_t k, const ReportResults& range,
                 std::uint32_t reportInterval, std::uint32_t lastRowTime) const;
    template <class Record>
    void FormatRow(const RecordList<Record>& records, std::size_t k, const RowLevels& levels,
                   bool leqFromSpanSeries);
    void NumberCell(double value, int precision, std::size_t width);
    void TextCell(const char* text, std::size_t width);
    void EndCell(std::size_t cellStart, std::size_t width);
    void WeatherCells(const RowLevels& levels);
    bool OpensPeriod(std::uint32_t previousTime, std::uint32_t time) const;

    CLeqData& m_log;
    const ExportTableLayout& m_layout;
    bool m_tab;
    bool m_fahrenheit;
    bool m_useLogInfo;
    CClockTextCache m_clock;
    IntervalAccumulator m_interval;
    TextRows m_rows;  // rows formed cell by cell, written a block at a time
};

}  // namespace quorvant
