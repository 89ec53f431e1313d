/*
 * Computes energy averages over the interval records of a level log: spans, rolling windows,
 * octave bands and guideline periods. The header's octave flag picks the record list in use, and
 * templates run the same arithmetic on either record form. Appends keep a summary of maxima, time
 * order and overloads current; handing out a mutable list invalidates it, and the next statistic
 * that needs it rebuilds it. SpanLeq keeps its last answer and trusts it while the rewrite counter
 * and the record count stand still, so code that changes records in place has to move that
 * counter. The span series of a loaded log is formed late, and has to be formed before its records
 * are edited.
 */
#include "leq/CLeqData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>

#include "leq/CLeqFileLoader.h"
#include "leq/CLeqFileWriter.h"
#include "leq/HugePageAdvice.h"
#include "leq/LogTimeText.h"
#include "leq/SpanAccumulator.h"

namespace quorvant {

namespace {

// Start value of a maximum, low enough for a real level to replace it; a result still at -200 dB
// means no record raised it. RecordSummary starts from the same value.
constexpr double kNoMaximum = -200.0;

// Takes the value, not a member pointer: the records are packed, and a float reached through a
// member pointer is read as if it were aligned.
void RaiseTo(double* target, float value)
{
    // A null target means the caller did not ask for this maximum. A NaN level compares false and
    // leaves the maximum as it was.
    if (target != nullptr && value > *target) {
        *target = value;
    }
}

// Index of the first record whose time is at or after `from`, or the record count.
template <class Record>
std::size_t FirstRecordFrom(const RecordList<Record>& records, std::uint32_t from, bool ascending)
{
    // With unordered times the scan finds the first match in record order, not the earliest time:
    // for times 10, 20, 15 and `from` 15 it returns index 1, the record at 20.
    const auto atOrAfter = [from](const Record& record) { return record.time >= from; };
    if (ascending) {
        // The binary search needs times that never decrease. After a clock was set back the
        // predicate could flip more than once and the search could land on a wrong record.
        return std::partition_point(records.begin(), records.end(),
                                    [from](const Record& record) { return record.time < from; }) -
               records.begin();
    }
    return std::find_if(records.begin(), records.end(), atOrAfter) - records.begin();
}

// Rewrites a per-record period series: the energy average since the first record of the record's
// guideline period, plus the correction.
template <class Record, class PeriodOf, class LevelOf, class Store>
void RecomputePeriodSeries(const RecordList<Record>& records, PeriodOf periodOf, LevelOf levelOf,
                           double correction, Store store)
{
    // One forward pass suffices because the running average restarts whenever the period index
    // differs from that of the record before. A period that comes back after a clock change is
    // therefore averaged anew, without its earlier stretch.
    SpanAccumulator period;
    std::int64_t previousPeriod = 0;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::int64_t index = periodOf(records[i].time);
        // The test on i keeps the initial 0 in previousPeriod from being taken for a real period 0
        // when the first record is read.
        if (i > 0 && index == previousPeriod) {
            period.Add(levelOf(records[i]), records[i].duration);
        } else {
            period.Seed(levelOf(records[i]), records[i].duration);
        }
        previousPeriod = index;
        store(i, period.LevelAsFloat(correction));
    }
}

// Period value of an interval about to be appended: the trailing records of the same period,
// then the new interval.
template <class Record, class PeriodOf, class LevelOf>
double PeriodValueWith(const RecordList<Record>& records, std::int64_t period, PeriodOf periodOf,
                       LevelOf levelOf, double level, double duration, double correction)
{
    // Walks back only over the unbroken run of records in the period, so the cost is bounded by
    // that run and not by the log's length. The run is the same one RecomputePeriodSeries would
    // average, which keeps live and recomputed values in step.
    std::size_t first = records.size();
    while (first > 0 && periodOf(records[first - 1].time) == period) {
        --first;
    }
    // The new interval opens its period, so its own level is the whole average. This also covers
    // an empty log and keeps records[first] below within bounds.
    if (first == records.size()) {
        return level + correction;
    }
    SpanAccumulator span;
    span.Seed(levelOf(records[first]), records[first].duration);
    for (std::size_t j = first + 1; j < records.size(); ++j) {
        span.Add(levelOf(records[j]), records[j].duration);
    }
    // The accumulator works on uncorrected levels; the correction is added once, to the finished
    // average.
    return correction + span.With(level, duration);
}

bool IsBand(int band)
{
    // Callers test this before using the band as an index into the fixed-size band arrays.
    return band >= 0 && band < kBandCount;
}

}  // namespace

CLeqData::CLeqData()
{
    // A blank current information is still a record of the current form: tagged, so that what
    // the user enters into it is read back after a restart.
    m_currentInfo.tag = kLogInfoTag;
}

// Defined here and not in the header, where CLeqFileWriter is only declared: destroying the
// unique_ptr member needs the complete type.
CLeqData::~CLeqData() = default;

void CLeqData::ReserveForAppending()
{
    m_records.reserve(kInitialCapacity);
    m_octaveRecords.reserve(kInitialCapacity);
    m_rollingSeries.reserve(kInitialCapacity);
    m_spanSeries.reserve(kInitialCapacity);
    for (auto& series : m_bandPeriodSeries) {
        series.reserve(kInitialCapacity);
    }
}

bool CLeqData::Reset()
{
    // Also moves the rewrite counter, so a span answer kept from the previous content cannot be
    // taken for one about the new log.
    ClearRecordsAndSeries();
    m_header = LogHeader{};
    m_header.version = kCurrentLogVersion;
    m_header.startTime = static_cast<std::uint32_t>(std::time(nullptr));
    // A copy, so later edits of the current information do not reach the information of the log
    // that starts here.
    m_logInfo = m_currentInfo;
    m_file.reset();
    // UpdateExtremes can only widen these. A log whose levels stay between 50 and 90 dB keeps that
    // scale, while a record with a maxLevel of 95 lifts both the highest level and the highest
    // Lmax to 95.
    SetExtremes(90.0, 50.0, 100.0);
    return true;
}

bool CLeqData::Load(const std::string& path, bool& noData)
{
    CLeqFileLoader loader(*this);
    const bool loaded = loader.Load(path, noData);
    // Runs after a failed load too, so that the summary follows whatever content the loader left
    // behind.
    UpdateLevelSummary();
    return loaded;
}

std::size_t CLeqData::RecordCount() const
{
    // The list not chosen by the flag is ignored here, so the flag has to agree with the list the
    // records were put into.
    return IsOctave() ? m_octaveRecords.size() : m_records.size();
}

LogRecord CLeqData::BroadbandRecord(std::size_t i) const
{
    if (!IsOctave()) {
        return m_records[i];
    }
    const OctaveLogRecord& octave = m_octaveRecords[i];
    LogRecord record;
    // Valid only while both packed forms lay out their first kBroadbandFieldsSize bytes alike. The
    // fields copied by name below sit behind the bands in the octave form, at other offsets, so a
    // field added there needs its own line here.
    std::memcpy(&record, &octave, kBroadbandFieldsSize);
    record.temperature = octave.temperature;
    record.humidity = octave.humidity;
    record.windSpeed = octave.windSpeed;
    record.windDirection = octave.windDirection;
    record.reserved = octave.reserved;
    return record;
}

std::uint32_t CLeqData::RecordTime(std::size_t i) const
{
    return IsOctave() ? m_octaveRecords[i].time : m_records[i].time;
}

// --- Mutation for the recording operations -----------------------------------------------------

RecordList<LogRecord>& CLeqData::MutableRecords()
{
    FormPendingSpanSeries();  // from the records as they were loaded
    // Appends skip the summary from now on, and the next Summary() call rebuilds it from all
    // records. The invalidation happens when the list is handed out, not when it is edited: take
    // the list anew for later edits instead of keeping the reference across a statistics call.
    m_summaryValid = false;
    ++m_rewrites;
    return m_records;
}

RecordList<OctaveLogRecord>& CLeqData::MutableOctaveRecords()
{
    FormPendingSpanSeries();  // from the records as they were loaded
    m_summaryValid = false;
    ++m_rewrites;
    return m_octaveRecords;
}

void CLeqData::ZeroSpanSeriesWhenUsed()
{
    // Drops a pending uniform span as well, so one that belongs to the new log has to be set after
    // this call.
    m_spanSeries.clear();
    m_spanSeriesPending = true;
    m_pendingUniformSpan.reset();
}

void CLeqData::FormSpanSeries() const
{
    // Const only towards callers: the series and both pending members are mutable, so even reading
    // the span series may write. The owner's serialisation has to cover such reads too.
    m_spanSeriesPending = false;
    AssignZeros(m_spanSeries, RecordCount());
    if (m_pendingUniformSpan) {
        IsOctave() ? WriteUniformSpan(m_octaveRecords, m_spanSeries, *m_pendingUniformSpan)
                   : WriteUniformSpan(m_records, m_spanSeries, *m_pendingUniformSpan);
        m_pendingUniformSpan.reset();
    }
}

void CLeqData::SetExtremes(double highestLevel, double lowestLevel, double highestPeak)
{
    m_highestLevel = highestLevel;
    m_highestMaxLevel = highestLevel;
    m_lowestLevel = lowestLevel;
    m_highestPeak = highestPeak;
}

void CLeqData::SetLevelRange(double highestLevel, double lowestLevel)
{
    m_highestLevel = highestLevel;
    m_lowestLevel = lowestLevel;
}

void CLeqData::AppendRecord(const LogRecord& record)
{
    // The list is not checked against the octave flag; a record appended to the other list would
    // not be counted by RecordCount(). The push comes first because AddToSummary looks at the last
    // element.
    m_records.push_back(record);
    AddToSummary(m_records);
}

void CLeqData::AppendRecord(const OctaveLogRecord& record)
{
    m_octaveRecords.push_back(record);
    AddToSummary(m_octaveRecords);
}

void CLeqData::ClearRecordsAndSeries()
{
    m_records.clear();
    m_octaveRecords.clear();
    m_rollingSeries.clear();
    m_spanSeries.clear();
    m_spanSeriesPending = false;
    m_pendingUniformSpan.reset();
    for (auto& series : m_bandPeriodSeries) {
        series.clear();
    }
    m_summary = RecordSummary{};
    // An empty summary is the correct one for empty lists, so the appends that follow can extend
    // it without a rescan.
    m_summaryValid = true;
    ++m_rewrites;
}

template <class Record>
void CLeqData::AddToSummary(const RecordList<Record>& records)
{
    // A stale summary is left alone: extending it would be wasted work, as the rebuild reads the
    // new record anyway.
    if (m_summaryValid) {
        SummariseRecord(records, records.size() - 1);
    }
}

template <class Record>
void CLeqData::SummariseRecord(const RecordList<Record>& records, std::size_t i) const
{
    const Record& record = records[i];
    // The explicit double makes std::max bind to a converted temporary instead of a reference into
    // the packed record.
    m_summary.maxLevel = std::max<double>(m_summary.maxLevel, record.maxLevel);
    m_summary.maxPeak = std::max<double>(m_summary.maxPeak, record.peak);
    // Equal times still count as ascending: 10, 10, 12 keeps the flag, while 10, 8 clears it. Once
    // cleared it stays so until the summary is started afresh.
    if (i > 0 && record.time < records[i - 1].time) {
        m_summary.timesAscending = false;
    }
    if (record.overload != 0) {
        m_summary.overloaded.push_back(i);
    }
}

const CLeqData::RecordSummary& CLeqData::Summary() const
{
    // The rebuild starts from an empty summary; otherwise old maxima would survive an edit that
    // lowered them and overload indices would appear twice.
    if (!m_summaryValid) {
        m_summary = RecordSummary{};
        const auto summarise = [this](const auto& records) {
            for (std::size_t i = 0; i < records.size(); ++i) {
                SummariseRecord(records, i);
            }
        };
        IsOctave() ? summarise(m_octaveRecords) : summarise(m_records);
        m_summaryValid = true;
    }
    return m_summary;
}

bool CLeqData::RecordTimesAscending() const
{
    return Summary().timesAscending;
}

const std::vector<std::size_t>& CLeqData::OverloadedRecords() const
{
    return Summary().overloaded;
}

// --- Spans -------------------------------------------------------------------------------------

bool CLeqData::SpanLeq(double& leq, std::uint32_t from, std::uint32_t to, double correction,
                       double* highestLevel, double* highestPeak)
{
    // The graph asks for the same span on every paint of a zoomed view; the energy sum over a
    // long span is the costliest part of that paint, and nothing it reads has changed since.
    const SpanQuestion question{from, to, correction, m_rewrites, RecordCount()};
    SpanAnswer answer;
    // In-place changes show in the rewrite count and appends in the record count, so equality
    // means the same data. A hit also skips writing the span series. Only one question is kept, so
    // asking for another span in between forces a new computation.
    if (m_lastSpan && m_lastSpan->first == question) {
        answer = m_lastSpan->second;
    } else {
        // Both maxima are always computed, even when this caller passes null, because the stored
        // answer may later serve a caller who wants them.
        answer.found = IsOctave() ? PartialSpan(m_octaveRecords, answer.leq, from, to, correction,
                                                &answer.highestLevel, &answer.highestPeak)
                                  : PartialSpan(m_records, answer.leq, from, to, correction,
                                                &answer.highestLevel, &answer.highestPeak);
        m_lastSpan.emplace(question, answer);
    }
    leq = answer.leq;
    if (highestLevel != nullptr) {
        *highestLevel = answer.highestLevel;
    }
    if (highestPeak != nullptr) {
        *highestPeak = answer.highestPeak;
    }
    return answer.found;
}

template <class Record>
bool CLeqData::WholeLogSpan(const RecordList<Record>& records, double& leq, double* highestLevel,
                            double* highestPeak) const
{
    // The last record already carries the session Leq with its correction.
    leq = records.back().sessionLeq;
    if (highestLevel != nullptr) {
        *highestLevel = Summary().maxLevel;
    }
    if (highestPeak != nullptr) {
        *highestPeak = Summary().maxPeak;
    }
    // A session Leq of zero or less is reported as not found, although `leq` has been written.
    return leq > 0.0;
}

template <class Record>
bool CLeqData::PartialSpan(const RecordList<Record>& records, double& leq, std::uint32_t from,
                           std::uint32_t to, double correction, double* highestLevel,
                           double* highestPeak)
{
    leq = 0.0;
    if (highestLevel != nullptr) {
        *highestLevel = kNoMaximum;
    }
    if (highestPeak != nullptr) {
        *highestPeak = kNoMaximum;
    }
    // The size test comes first because front() and back() are undefined on an empty list. The
    // bounds are the times of the first and last record, which need not be the extremes when the
    // clock was set back.
    if (records.size() < 2 || from < records.front().time || to > records.back().time) {
        return false;
    }
    // This shortcut sums nothing: `correction` plays no part, since the stored session Leq carries
    // its own, and the span series is left untouched.
    if (from == records.front().time && to == records.back().time) {
        return WholeLogSpan(records, leq, highestLevel, highestPeak);
    }
    const bool ascending = Summary().timesAscending;
    const std::size_t first = FirstRecordFrom(records, from, ascending);
    // Happens only when `from` is later than `to`, because the last record is known to be at or
    // after `to`.
    if (first == records.size()) {
        return false;
    }
    FormPendingSpanSeries();
    // Appending a record adds no entry here, so the series may be shorter than the list. It is
    // never shrunk, and entries outside the span keep their earlier values.
    m_spanSeries.resize(std::max(m_spanSeries.size(), records.size()), 0.0f);
    RaiseTo(highestLevel, records[first].maxLevel);
    m_spanSeries[first] = static_cast<float>(records[first].intervalLeq + correction);
    SpanAccumulator span;
    // Duration 0 keeps the first record from weighing in the average; the span consists of the
    // records that follow it. RollingLeq relies on this when it picks its start.
    span.Seed(records[first].intervalLeq, 0.0);
    for (std::size_t j = first + 1; j < records.size(); ++j) {
        if (records[j].time > to) {
            // In an ordered log no later record can fall within the span again. After a clock set
            // back one can, so the loop has to read on.
            if (ascending) {
                break;
            }
            continue;
        }
        span.Add(records[j].intervalLeq, records[j].duration);
        m_spanSeries[j] = span.LevelAsFloat(correction);
        RaiseTo(highestLevel, records[j].maxLevel);
        RaiseTo(highestPeak, records[j].peak);
    }
    leq = span.Level() + correction;
    return true;
}

bool CLeqData::BandSpanLeq(int band, double& leq, std::uint32_t from, std::uint32_t to,
                           double correction, double* highestBandMax) const
{
    leq = 0.0;
    if (highestBandMax != nullptr) {
        *highestBandMax = kNoMaximum;
    }
    const auto& records = m_octaveRecords;
    // The order of these tests matters: the band has to be valid before it indexes the band
    // arrays, and the list must hold records before front() and back() are read.
    if (!IsOctave() || !IsBand(band) || records.size() < 2 || from < records.front().time ||
        to > records.back().time) {
        return false;
    }
    const auto raise = [highestBandMax, band](const OctaveLogRecord& record) {
        if (highestBandMax != nullptr && record.bandMax[band] > *highestBandMax) {
            *highestBandMax = record.bandMax[band];
        }
    };
    if (from == records.front().time && to == records.back().time) {
        // The summary holds no band maxima, so even the whole-log answer has to scan the records
        // for them; only the level comes ready from the last record.
        std::for_each(records.begin(), records.end(), raise);
        leq = records.back().bandSessionLeq[band];
        return leq > 0.0;
    }
    const bool ascending = Summary().timesAscending;
    const std::size_t first = FirstRecordFrom(records, from, ascending);
    if (first == records.size()) {
        return false;
    }
    raise(records[first]);
    SpanAccumulator span;
    span.Seed(records[first].bandIntervalLeq[band], 0.0);
    for (std::size_t j = first + 1; j < records.size(); ++j) {
        if (records[j].time > to) {
            if (ascending) {
                break;
            }
            continue;
        }
        span.Add(records[j].bandIntervalLeq[band], records[j].duration);
        raise(records[j]);
    }
    leq = span.Level() + correction;
    return true;
}

double CLeqData::RollingLeq(std::size_t lastIndex, std::uint32_t seconds)
{
    const std::size_t count = RecordCount();
    if (count < 2 || lastIndex >= count) {
        return 0.0;
    }
    // Whole seconds, half up, as the interval lengths are meant; kept in double so that a
    // damaged duration cannot overflow the sum.
    double covered = 0.0;
    // Walks back from the last record until the durations fill the window. For one-second records,
    // lastIndex 9 and a window of 3 s, it adds records 9, 8 and 7 and stops with earliestAdded at
    // 7.
    std::size_t earliestAdded = lastIndex;
    while (true) {
        const float duration = IsOctave() ? m_octaveRecords[earliestAdded].duration
                                          : m_records[earliestAdded].duration;
        // Without the rounding, three records of 0.99 s would sum to 2.97 and a window of 3 s
        // would take in a fourth.
        covered += std::floor(static_cast<double>(duration) + 0.5);
        // Reaching record 0 ends the walk even when the window is not filled, so a damaged
        // duration cannot keep it running.
        if (covered >= seconds || earliestAdded == 0) {
            break;
        }
        --earliestAdded;
    }
    // One record further back, because SpanLeq uses its first record only as a seed: starting at 6
    // in the example averages exactly 7, 8 and 9. When the walk reaches record 0 there is none
    // before it, and record 0 itself becomes the seed.
    const std::size_t start = earliestAdded > 0 ? earliestAdded - 1 : 0;
    double leq = 0.0;
    // Goes by record times, not indices, and replaces SpanLeq's stored answer. A window that is
    // not the whole log also leaves its running values in the span series, which is why this
    // method is not const.
    if (!SpanLeq(leq, RecordTime(start), RecordTime(lastIndex), m_header.leqCorrection)) {
        return 0.0;
    }
    return leq;
}

double CLeqData::RollingSeriesValue(std::size_t index, std::int32_t rollingLength)
{
    const LogRecord record = BroadbandRecord(index);
    // Compared in 64 bits, since a negative length turned unsigned would look huge. With a length
    // of 300 the record at time 300 still gets its session Leq and the one at 301 the rolling Leq.
    // A negative length becomes a window of 0 seconds.
    if (std::int64_t{rollingLength} < std::int64_t{record.time}) {
        return RollingLeq(index, static_cast<std::uint32_t>(std::max(rollingLength, 0)));
    }
    return record.sessionLeq;
}

// --- Guideline periods -------------------------------------------------------------------------

PeriodSettings CLeqData::ChosenPeriodSettings(bool useLogInfo) const
{
    const LogInfoRecord& info = useLogInfo ? m_logInfo : m_currentInfo;
    const GuidelineParams& params = info.guidelineParams;
    // Every guideline other than British ends up with the British Industrial fields, so the result
    // means something only when the information's guideline has periods; that is for the caller to
    // check.
    if (info.guideline == kGuidelineBritish) {
        return {params.british.periodLength, params.british.periodPhase,
                params.british.rollingLength};
    }
    return {params.britishIndustrial.periodLength, params.britishIndustrial.periodPhase,
            params.britishIndustrial.rollingLength};
}

std::int64_t CLeqData::PeriodIndex(std::uint32_t time, bool useLogInfo) const
{
    return PeriodIndexOf(ChosenPeriodSettings(useLogInfo), time);
}

void CLeqData::SetPeriodPhase(bool useLogInfo)
{
    LogInfoRecord& info = useLogInfo ? m_logInfo : m_currentInfo;
    GuidelineParams& params = info.guidelineParams;
    std::int32_t* length = nullptr;
    std::int32_t* phase = nullptr;
    if (info.guideline == kGuidelineBritish) {
        length = &params.british.periodLength;
        phase = &params.british.periodPhase;
    } else if (info.guideline == kGuidelineBritishIndustrial) {
        length = &params.britishIndustrial.periodLength;
        phase = &params.britishIndustrial.periodPhase;
    }
    // Guards the modulo against a zero length and leaves guidelines without periods unchanged.
    // With a start time of 1000 and a length of 300 the remainder is 100 and the phase 200, which
    // puts the first boundary at 1200, a multiple of 300. A start exactly on a boundary, such as
    // 900, gives the full 300 and not 0.
    if (length == nullptr || *length <= 0) {
        return;
    }
    *phase = static_cast<std::int32_t>(*length - std::int64_t{m_header.startTime} % *length);
}

double CLeqData::CurrentPeriodLeq(std::uint32_t time, double intervalLeq, double duration) const
{
    // Goes by the current information, not the log's own, and gives 0 when its guideline has no
    // periods, before any period index is formed.
    if (!HasPeriods(m_currentInfo)) {
        return 0.0;
    }
    const std::int64_t period = PeriodIndex(time, false);
    const auto periodOf = [this](std::uint32_t t) { return PeriodIndex(t, false); };
    const auto levelOf = [](const auto& record) { return record.intervalLeq; };
    if (IsOctave()) {
        return PeriodValueWith(m_octaveRecords, period, periodOf, levelOf, intervalLeq, duration,
                               m_header.leqCorrection);
    }
    return PeriodValueWith(m_records, period, periodOf, levelOf, intervalLeq, duration,
                           m_header.leqCorrection);
}

double CLeqData::CurrentBandPeriodLeq(int band, std::uint32_t time, double bandIntervalLeq,
                                      double duration) const
{
    const auto& params = m_currentInfo.guidelineParams.britishIndustrial;
    // The flag is read last, once the band is known to be a valid index and the guideline to be
    // the one whose parameters hold band flags.
    if (!IsOctave() || !IsBand(band) || m_currentInfo.guideline != kGuidelineBritishIndustrial ||
        params.bandFlags[band] == 0) {
        return 0.0;
    }
    const auto periodOf = [this](std::uint32_t t) { return PeriodIndex(t, false); };
    const auto levelOf = [band](const OctaveLogRecord& record) {
        return record.bandIntervalLeq[band];
    };
    return PeriodValueWith(m_octaveRecords, PeriodIndex(time, false), periodOf, levelOf,
                           bandIntervalLeq, duration, m_header.leqCorrection);
}

void CLeqData::RecomputePeriodLeq(bool useLogInfo)
{
    const auto periodOf = [this, useLogInfo](std::uint32_t t) {
        return PeriodIndex(t, useLogInfo);
    };
    const auto levelOf = [](const auto& record) { return record.intervalLeq; };
    const auto recompute = [&](auto& records) {
        RecomputePeriodSeries(
            records, periodOf, levelOf, m_header.leqCorrection,
            [&records](std::size_t i, float value) { records[i].periodLeq = value; });
    };
    // Writes into the lists directly instead of through the mutable accessors. The summary can
    // stay valid because it holds nothing derived from periodLeq; the rewrite counter still has to
    // move for those who derived something from the old values.
    IsOctave() ? recompute(m_octaveRecords) : recompute(m_records);
    ++m_rewrites;
}

bool CLeqData::RecomputeBandPeriodLeq(int band, bool useLogInfo)
{
    if (!IsOctave() || !IsBand(band)) {
        return false;
    }
    ++m_rewrites;
    std::vector<float>& series = m_bandPeriodSeries[band];
    // Sized before the pass because the store below writes by index. The pass then overwrites
    // every entry, so old values do not survive.
    series.resize(m_octaveRecords.size(), 0.0f);
    const auto periodOf = [this, useLogInfo](std::uint32_t t) {
        return PeriodIndex(t, useLogInfo);
    };
    const auto levelOf = [band](const OctaveLogRecord& record) {
        return record.bandIntervalLeq[band];
    };
    RecomputePeriodSeries(m_octaveRecords, periodOf, levelOf, m_header.leqCorrection,
                          [&series](std::size_t i, float value) { series[i] = value; });
    return true;
}

// --- Texts -------------------------------------------------------------------------------------

void CLeqData::FormatTime(std::string& text, std::uint32_t seconds, bool withDate, bool roundDown5,
                          int dateStyle) const
{
    // Added in 64 bits, so a late start time plus a long offset does not wrap around at 32 bits.
    text =
        FormatLogTime(std::int64_t{m_header.startTime} + seconds, withDate, roundDown5, dateStyle);
}

void CLeqData::FormatDuration(std::string& text, std::uint32_t seconds) const
{
    // The count is tested because on an empty log RecordCount() - 1 would wrap to a huge index;
    // there the duration stays 0.
    if (seconds == 0 && RecordCount() > 0) {
        seconds = RecordTime(RecordCount() - 1);
    }
    text = FormatLogDuration(seconds);
}

}  // namespace quorvant
