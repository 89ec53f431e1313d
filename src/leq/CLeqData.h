#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "leq/CLevelSummary.h"
#include "leq/LoadNote.h"
#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "leq/LogRecord.h"
#include "leq/RecordList.h"
#include "leq/UniformSpan.h"

namespace quorvant {

class CLeqFileWriter;

// The level log: the interval records of one measurement, its header, its two information
// records, the series derived from the records and the running extremes.
//
// Exactly one of the two record lists is in use, chosen by the header's octave flag. Both record
// forms share their first 39 bytes, so broadband statistics work on either.
//
// The statistics take no lock; the owner serialises access.
class CLeqData {
public:
    // Room a log that is recorded into reserves in every list up front: a day of one-second
    // records appends without reallocating. A loaded log gets room for this many records too.
    static constexpr std::size_t kInitialCapacity = 86400;

    CLeqData();
    virtual ~CLeqData();
    CLeqData(const CLeqData&) = delete;
    CLeqData& operator=(const CLeqData&) = delete;

    // Empties the log: no records, a zeroed current header started now, the log information
    // copied from the current information, the display defaults as extremes. True when done
    // (a log that is being recorded refuses).
    virtual bool Reset();

    // Replaces the content with a .leq file of any version, converted to the current form.
    // On false `noData` tells why: set when the file was readable but held no acceptable record,
    // clear when it could not be opened or is not a level log.
    virtual bool Load(const std::string& path, bool& noData);
    // Why the last load failed, or what a successful one left out.
    const LoadNote& LastLoadNote() const { return m_loadNote; }

    // --- Records -------------------------------------------------------------------------
    bool IsOctave() const { return (m_header.flags & kLogFlagOctave) != 0; }
    std::size_t RecordCount() const;
    const RecordList<LogRecord>& Records() const { return m_records; }
    const RecordList<OctaveLogRecord>& OctaveRecords() const { return m_octaveRecords; }
    // Record i of the list in use in the plain form (bands dropped); i < RecordCount().
    LogRecord BroadbandRecord(std::size_t i) const;
    std::uint32_t RecordTime(std::size_t i) const;
    // Whether no record's time is earlier than the one before it (a clock set back breaks it);
    // only then may record times be binary-searched.
    bool RecordTimesAscending() const;
    // Indices of the records flagged overloaded, in record order.
    const std::vector<std::size_t>& OverloadedRecords() const;

    // Counts the times the record list or a kept series was emptied or rewritten in place
    // (appends do not count): what was derived from the records before is stale when it moved.
    std::uint64_t RewriteCount() const { return m_rewrites; }
    // The extremes of the drawn levels at power-of-two strides, for drawing long logs quickly.
    const CLevelSummary& LevelSummary() const { return m_levelSummary; }
    // Brings the level summary up to date; called after a load and after each appended record.
    void UpdateLevelSummary()
    {
        if (m_keepsLevelSummary) {
            m_levelSummary.Update(*this);
        }
    }
    // A log that is never drawn (the command-line readers) need not pay for the summary: then
    // the graph, if it is drawn after all, reads every record.
    void KeepLevelSummary(bool keep) { m_keepsLevelSummary = keep; }

    // --- Header and information -----------------------------------------------------------
    const LogHeader& Header() const { return m_header; }
    const LogInfoRecord& CurrentInfo() const { return m_currentInfo; }
    LogInfoRecord& CurrentInfo() { return m_currentInfo; }
    const LogInfoRecord& LogInfo() const { return m_logInfo; }
    const std::string& Path() const { return m_path; }

    // --- Series, one entry per record -------------------------------------------------------
    const std::vector<float>& RollingSeries() const { return m_rollingSeries; }
    const std::vector<float>& SpanSeries() const
    {
        FormPendingSpanSeries();
        return m_spanSeries;
    }
    const std::vector<float>& BandPeriodSeries(int band) const { return m_bandPeriodSeries[band]; }

    // --- Extremes ---------------------------------------------------------------------------
    // The highest level of the scale: the largest maxLevel, raised in a British Industrial
    // octave log by the chosen bands' session Leqs so that their curves fit under the top.
    double HighestLevel() const { return m_highestLevel; }
    // The largest maxLevel of the records: the log's highest Lmax, as its reports state it.
    double HighestMaxLevel() const { return m_highestMaxLevel; }
    double LowestLevel() const { return m_lowestLevel; }
    double HighestPeak() const { return m_highestPeak; }

    // --- Statistics over the records ----------------------------------------------------------

    // Leq of the records after the first one at or after `from` up to `to` (that first record
    // only seeds the span), plus `correction`; writes the running value into the span series.
    // The whole log answers with the last record's sessionLeq. False (leq 0) with fewer than
    // two records or a span outside the log. Maxima start at -200 dB when asked for.
    bool SpanLeq(double& leq, std::uint32_t from, std::uint32_t to, double correction,
                 double* highestLevel = nullptr, double* highestPeak = nullptr);
    // SpanLeq of one octave band (0..10), using the band's interval Leq and maxima. False
    // without octave records. Writes no series.
    bool BandSpanLeq(int band, double& leq, std::uint32_t from, std::uint32_t to, double correction,
                     double* highestBandMax = nullptr) const;

    // Guideline period a record time belongs to, by the log information (`useLogInfo`) or
    // the current information. Only meaningful for British and British Industrial records.
    std::int64_t PeriodIndex(std::uint32_t time, bool useLogInfo) const;
    // Aligns the period boundaries of the chosen information with the clock: periods end on
    // whole multiples of the period length of absolute time.
    void SetPeriodPhase(bool useLogInfo);
    // Period Leq (with the header's Leq correction) a record about to be appended would get.
    double CurrentPeriodLeq(std::uint32_t time, double intervalLeq, double duration) const;
    double CurrentBandPeriodLeq(int band, std::uint32_t time, double bandIntervalLeq,
                                double duration) const;
    // Leq of the last `seconds` seconds up to record `lastIndex`; 0 with fewer than two records.
    double RollingLeq(std::size_t lastIndex, std::uint32_t seconds);
    // The rolling series entry of record `index`: the rolling Leq once the log is longer than the
    // rolling length, the record's session Leq before.
    double RollingSeriesValue(std::size_t index, std::int32_t rollingLength);
    // Rewrites periodLeq of every record from the interval Leqs.
    void RecomputePeriodLeq(bool useLogInfo);
    // Rewrites band period series `band` from the band interval Leqs; false without octave records.
    bool RecomputeBandPeriodLeq(int band, bool useLogInfo);

    // Clock text of a record time ("hh:mm:ss", or with the date in the given style), local time.
    void FormatTime(std::string& text, std::uint32_t seconds, bool withDate, bool roundDown5,
                    int dateStyle) const;
    // Duration text such as "1d01h01m01s"; 0 seconds means the time of the last record.
    void FormatDuration(std::string& text, std::uint32_t seconds) const;

protected:
    // For the recording operations of a live log. Records go in only through the append calls
    // so the cached maxima stay right; a caller that edits records in place takes the mutable
    // list, which invalidates them.
    LogHeader& MutableHeader() { return m_header; }
    LogInfoRecord& MutableLogInfo() { return m_logInfo; }
    RecordList<LogRecord>& MutableRecords();
    RecordList<OctaveLogRecord>& MutableOctaveRecords();
    std::vector<float>& MutableRollingSeries() { return m_rollingSeries; }
    std::vector<float>& MutableSpanSeries()
    {
        FormPendingSpanSeries();
        return m_spanSeries;
    }
    std::vector<float>& MutableBandPeriodSeries(int band) { return m_bandPeriodSeries[band]; }
    void SetPath(std::string path) { m_path = std::move(path); }
    // Reserves kInitialCapacity in the record lists and the series. Only a log that appends needs
    // it: one that is only read (the command-line readers) would map room it never uses.
    void ReserveForAppending();
    // Sets the three extremes; the highest Lmax starts where the highest level does.
    void SetExtremes(double highestLevel, double lowestLevel, double highestPeak);
    // Widens the level range of the scale (band levels) without touching the highest Lmax.
    void SetLevelRange(double highestLevel, double lowestLevel);
    // Raises or lowers the three extremes with one record.
    template <class Record>
    void UpdateExtremes(const Record& record);
    void AppendRecord(const LogRecord& record);
    void AppendRecord(const OctaveLogRecord& record);
    // Empties the record lists and the series, keeping their room.
    void ClearRecordsAndSeries();
    // The open .leq file of a live log, or none.
    std::unique_ptr<CLeqFileWriter>& File() { return m_file; }

private:
    friend class CLeqFileLoader;
    friend class CRollingSeriesBuilder;

    // Facts about the whole record list that the statistics would otherwise rescan for.
    struct RecordSummary {
        double maxLevel = -200.0;    // largest maxLevel, starting from -200 dB
        double maxPeak = -200.0;     // largest peak, starting from -200 dB
        bool timesAscending = true;  // record times never decrease: spans may binary-search
        std::vector<std::size_t> overloaded;
    };

    // A loaded log's span series is a zero for every record. It is formed when something first
    // reads or writes it, so a command that never does (such as reading the header) does not
    // map and clear a week of zeros.
    void ZeroSpanSeriesWhenUsed();
    void FormPendingSpanSeries() const
    {
        if (m_spanSeriesPending) {
            FormSpanSeries();
        }
    }
    void FormSpanSeries() const;

    PeriodSettings ChosenPeriodSettings(bool useLogInfo) const;
    const RecordSummary& Summary() const;
    template <class Record>
    void AddToSummary(const RecordList<Record>& records);
    template <class Record>
    void SummariseRecord(const RecordList<Record>& records, std::size_t i) const;
    template <class Record>
    bool WholeLogSpan(const RecordList<Record>& records, double& leq, double* highestLevel,
                      double* highestPeak) const;
    template <class Record>
    bool PartialSpan(const RecordList<Record>& records, double& leq, std::uint32_t from,
                     std::uint32_t to, double correction, double* highestLevel,
                     double* highestPeak);

    std::unique_ptr<CLeqFileWriter> m_file;
    std::string m_path;
    LoadNote m_loadNote;
    LogHeader m_header{};
    RecordList<LogRecord> m_records;
    RecordList<OctaveLogRecord> m_octaveRecords;
    std::vector<float> m_rollingSeries;
    mutable std::vector<float> m_spanSeries;  // formed on first use after a load, see above
    mutable bool m_spanSeriesPending = false;
    // What a uniform British log's rolling windows leave in it, formed with it.
    mutable std::optional<UniformSpan> m_pendingUniformSpan;
    std::array<std::vector<float>, kBandCount> m_bandPeriodSeries;
    LogInfoRecord m_currentInfo{};
    LogInfoRecord m_logInfo{};
    double m_highestLevel = 90.0;
    double m_highestMaxLevel = 90.0;
    double m_lowestLevel = 50.0;
    double m_highestPeak = 100.0;

    // Kept up to date by the appends; rebuilt on demand after the list was handed out mutably.
    mutable RecordSummary m_summary;
    mutable bool m_summaryValid = true;
    std::uint64_t m_rewrites = 0;
    CLevelSummary m_levelSummary;
    bool m_keepsLevelSummary = true;

    // The last span asked of SpanLeq with the log as it was then, and the answer.
    struct SpanQuestion {
        std::uint32_t from;
        std::uint32_t to;
        double correction;
        std::uint64_t rewrites;
        std::size_t records;
        bool operator==(const SpanQuestion&) const = default;
    };
    struct SpanAnswer {
        bool found = false;
        double leq = 0.0;
        double highestLevel = -200.0;
        double highestPeak = -200.0;
    };
    std::optional<std::pair<SpanQuestion, SpanAnswer>> m_lastSpan;
};

template <class Record>
void CLeqData::UpdateExtremes(const Record& record)
{
    if (record.peak > m_highestPeak) {
        m_highestPeak = record.peak;
    }
    if (record.maxLevel > m_highestLevel) {
        m_highestLevel = record.maxLevel;
    }
    if (record.maxLevel > m_highestMaxLevel) {
        m_highestMaxLevel = record.maxLevel;
    }
    if (record.minLevel < m_lowestLevel) {
        m_lowestLevel = record.minLevel;
    }
}

}  // namespace quorvant
