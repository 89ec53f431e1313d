/*
 * Records a measurement while it runs, keeping the log in memory and its file on disk in step.
 * StartLiveLog empties the log and creates the file, each AppendLiveRecord then adds one record to
 * both, and StopLiveLog completes the header and closes the file. A correction change is only
 * noted when requested and is carried out right after the next record is appended. When a write
 * fails, m_fileBehind is set and a later step writes the whole file from memory. The entry points
 * take the lock themselves, while helpers such as AppendLive, CreateFile and
 * ApplyPendingCorrection rely on their caller holding it.
 */
#include "leq/CLiveLog.h"

#include <cmath>
#include <cstdio>

#include "leq/CLeqFileWriter.h"
#include "leq/LiveLogInformation.h"

namespace quorvant {

namespace {

// Handed out for both values by GetLiveLeqs when there is nothing to report.
constexpr double kNoLiveLeq = -200.0;

// Copies what both record forms share. The period Leq is not among the incoming values; AppendLive
// computes it and stores it afterwards.
template <class Record>
void FillBroadband(Record& record, const LiveRecordValues& values)
{
    record.time = values.time;
    record.minLevel = static_cast<float>(values.minLevel);
    record.maxLevel = static_cast<float>(values.maxLevel);
    record.level = static_cast<float>(values.level);
    record.sessionLeq = static_cast<float>(values.sessionLeq);
    record.intervalLeq = static_cast<float>(values.intervalLeq);
    record.duration = static_cast<float>(values.duration);
    record.overload = values.overload ? 1 : 0;
    record.peak = static_cast<float>(values.peak);
    record.flags = 0;
    record.temperature = static_cast<float>(values.temperature);
    record.humidity = static_cast<float>(values.humidity);
    record.windSpeed = static_cast<float>(values.windSpeed);
    record.windDirection = static_cast<float>(values.windDirection);
    record.reserved = kNotRecorded;
}

// Ten device bands fill slots 1..10 (31.5 Hz .. 16 kHz) and leave the 16 Hz slot unused.
void FillBand(float (&target)[kBandCount], const std::array<double, kBandCount>& values,
              int bandCount)
{
    // With 10 bands, values[0] goes to slot 1 and values[9] to slot 10. With all kBandCount bands,
    // values[0] goes to slot 0 and replaces the unused marker written just below, so that marker
    // has to be written before the loop.
    const int first = bandCount == kBandCount ? 0 : 1;
    target[0] = kUnusedBand;
    for (int i = 0; i < bandCount; ++i) {
        target[first + i] = static_cast<float>(values[i]);
    }
}

void Shift(float& value, double delta)
{
    value = static_cast<float>(value + delta);
}

// Takes its arguments by value, so fields of the packed records are copied out before the sum,
// which is formed in double.
float Mean(float a, float b)
{
    return static_cast<float>((double{a} + double{b}) / 2.0);
}

}  // namespace

CLiveLog::CLiveLog(ILiveLogEnvironment& environment, ILiveLogObserver* observer)
    : m_environment(environment), m_observer(observer)
{
    ReserveForAppending();
}

CLiveLog::~CLiveLog() = default;

// Refused while a log is running, since the records and the open file are still in use.
bool CLiveLog::Reset()
{
    CMutexLocker lock(*this);
    return !m_live && CLeqData::Reset();
}

bool CLiveLog::Load(const std::string& path, bool& noData)
{
    CMutexLocker lock(*this);
    // Set before the live check, so the caller gets a defined value even when loading is refused.
    noData = false;
    return !m_live && CLeqData::Load(path, noData);
}

// --- Start and stop ----------------------------------------------------------------------------

bool CLiveLog::StartLiveLog(const LiveLogStart& start)
{
    bool started = false;
    {
        CMutexLocker lock(*this);
        if (m_live) {
            // Leaves without notifying anyone, because the running log has not been touched.
            return false;
        }
        started = CreateFile(start);
        m_live = started;
    }
    // The observer is called after the lock's scope has ended, here and in Notify, so it does not
    // run with this lock held.
    if (started && m_observer != nullptr) {
        m_observer->LiveLogStarted();
    }
    // The information is refreshed even after a failed start, because CreateFile has already
    // emptied the previous log by then.
    Notify(started, true);
    return started;
}

// Returns false when the file cannot be created. The log is empty by then, and File() stays null
// because the writer is handed over only after Create succeeds.
bool CLiveLog::CreateFile(const LiveLogStart& start)
{
    ClearForStart();
    // The order matters: the current information is completed first, then copied to the log
    // information, from which the header is made.
    CompleteLiveInformation(CurrentInfo(), start, m_environment);
    MutableLogInfo() = CurrentInfo();
    MutableHeader() =
        MakeLiveHeader(LogInfo(), start, m_environment.Settings(), m_environment.Now());
    // Both informations get the phase: the current one decides the period of every record
    // appended, the log information is what a reader of the file recomputes the periods from.
    SetPeriodPhase(true);
    SetPeriodPhase(false);
    auto writer = std::make_unique<CLeqFileWriter>();
    if (!writer->Create(start.path, Header(), LogInfo(), WriteSafety::Durable)) {
        return false;
    }
    File() = std::move(writer);
    SetPath(start.path);
    // Kept for EquipmentKnown, which needs the start parameters again when the equipment is
    // identified later.
    m_start = start;
    return true;
}

void CLiveLog::ClearForStart()
{
    File().reset();
    ClearRecordsAndSeries();
    // The highest level starts at 0 and the lowest at 200, so the first ordinary level replaces
    // both: a 63 dB value is above 0 and below 200.
    SetExtremes(0.0, 200.0, 0.0);
    // Drops a change that was requested before the start; it does not carry over into the new log.
    m_pendingCorrection = PendingCorrection{};
    m_currentPeriodLeq = 0.0;
    m_currentRollingLeq = 0.0;
    m_fileBehind = false;
}

// Returns whether the file was completed and closed without error. The log stops being live either
// way, and its records stay in memory.
bool CLiveLog::StopLiveLog(double sensitivityAtStop)
{
    bool finished = false;
    {
        CMutexLocker lock(*this);
        if (!m_live) {
            return false;
        }
        MutableHeader().sensitivityStop = sensitivityAtStop;
        MutableHeader().recordCount = static_cast<std::uint32_t>(RecordCount());
        // If every record is already in the file, the header and information are enough; otherwise
        // all records are written again.
        finished = m_fileBehind ? RewriteFile() : File()->RewriteHeaderAndInfo(Header(), LogInfo());
        // Close stands to the left of && so that it runs even when the write before it failed.
        finished = File()->Close() && finished;
        File().reset();
        m_currentPeriodLeq = 0.0;
        m_currentRollingLeq = 0.0;
        m_live = false;
    }
    Notify(true, true);
    return finished;
}

// --- Records -----------------------------------------------------------------------------------

bool CLiveLog::AppendLiveRecord(const LiveRecordValues& values)
{
    bool appended = false;
    bool corrected = false;
    {
        CMutexLocker lock(*this);
        // Octave logs need the overload with bands; a record without them is refused before
        // anything changes.
        if (!m_live || IsOctave()) {
            return false;
        }
        LogRecord record{};
        FillBroadband(record, values);
        appended = AppendLive(record);
        // Runs after the append, so the new record is shifted along with the older ones and the
        // whole log carries one correction.
        corrected = ApplyPendingCorrection();
    }
    Notify(true, corrected);
    return appended;
}

bool CLiveLog::AppendLiveRecord(const LiveRecordValues& values, const LiveBandValues& bands)
{
    bool appended = false;
    bool corrected = false;
    {
        CMutexLocker lock(*this);
        if (!m_live || !IsOctave() || (bands.bandCount != 10 && bands.bandCount != kBandCount)) {
            return false;
        }
        OctaveLogRecord record{};
        FillBroadband(record, values);
        FillBand(record.bandMin, bands.min, bands.bandCount);
        FillBand(record.bandMax, bands.max, bands.bandCount);
        FillBand(record.bandLevel, bands.level, bands.bandCount);
        FillBand(record.bandSessionLeq, bands.sessionLeq, bands.bandCount);
        FillBand(record.bandIntervalLeq, bands.intervalLeq, bands.bandCount);
        appended = AppendLive(record);
        corrected = ApplyPendingCorrection();
    }
    Notify(true, corrected);
    return appended;
}

// Adds one record to memory, the file and the derived series. The result tells only whether memory
// grew by one record; a failed file write shows in FileInStep instead.
template <class Record>
bool CLiveLog::AppendLive(Record& record)
{
    // Computed before the record joins the log and stored in it before AppendRecord, so memory and
    // file both receive the finished value.
    m_currentPeriodLeq = CurrentPeriodLeq(record.time, record.intervalLeq, record.duration);
    record.periodLeq = static_cast<float>(m_currentPeriodLeq);
    UpdateExtremes(record);
    if constexpr (std::is_same_v<Record, OctaveLogRecord>) {
        AppendBandPeriodValues(record);
    }
    const std::size_t before = RecordCount();
    AppendRecord(record);
    // Keeps one entry per record in this series; the value is a placeholder here.
    MutableSpanSeries().push_back(0.0f);
    // Comes after AppendRecord, because WriteRecord sends the last record of the list to the file.
    if (IsOctave()) {
        WriteRecord(OctaveRecords());
    } else {
        WriteRecord(Records());
    }
    if (HasPeriods(CurrentInfo())) {
        AppendRollingValue();
    }
    UpdateLevelSummary();
    return RecordCount() == before + 1;
}

// For example, if appending record 50 fails, the flag is set; record 51 then triggers a write of
// all 51 records, and the flag clears if that succeeds. If it fails too, the next record tries
// again.
template <class Record>
void CLiveLog::WriteRecord(const RecordList<Record>& records)
{
    // After a failed write the file lacks records that memory holds: write it whole instead.
    m_fileBehind = m_fileBehind ? !RewriteFile(records) : !File()->Append(records.back());
}

void CLiveLog::AppendRollingValue()
{
    // Needs the new record in the log already: with 41 records, the value is computed for index
    // 40.
    m_currentRollingLeq = RollingSeriesValue(RecordCount() - 1, RollingLength(CurrentInfo()));
    MutableRollingSeries().push_back(static_cast<float>(m_currentRollingLeq));
}

// Extends the period series of the bands flagged in the guideline parameters and widens the level
// range by their session values. Series of unflagged bands get no entry.
void CLiveLog::AppendBandPeriodValues(OctaveLogRecord& record)
{
    if (CurrentInfo().guideline != kGuidelineBritishIndustrial) {
        return;
    }
    double highest = HighestLevel();
    double lowest = LowestLevel();
    for (int band = 0; band < kBandCount; ++band) {
        if (CurrentInfo().guidelineParams.britishIndustrial.bandFlags[band] == 0) {
            continue;
        }
        MutableBandPeriodSeries(band).push_back(static_cast<float>(CurrentBandPeriodLeq(
            band, record.time, record.bandIntervalLeq[band], record.duration)));
        const double session = record.bandSessionLeq[band];
        if (session > highest) {
            highest = session;
        }
        // Values of zero or below do not count as a lowest level. This is a separate test and not
        // an else, since one value can be both the highest and the lowest so far.
        if (session > 0.0 && session < lowest) {
            lowest = session;
        }
    }
    SetLevelRange(highest, lowest);
}

template <class Record>
bool CLiveLog::RewriteFile(const RecordList<Record>& records)
{
    // The header goes out with the records, so its count is brought up to date first.
    MutableHeader().recordCount = static_cast<std::uint32_t>(records.size());
    return File()->RewriteAll(Header(), LogInfo(), records);
}

bool CLiveLog::RewriteFile()
{
    return IsOctave() ? RewriteFile(OctaveRecords()) : RewriteFile(Records());
}

// --- Correction change -------------------------------------------------------------------------

void CLiveLog::RequestCorrectionChange(double leqCorrection, double levelCorrection)
{
    CMutexLocker lock(*this);
    // The values are new absolute corrections, not differences. A second request before the next
    // record replaces the first.
    m_pendingCorrection = {true, leqCorrection, levelCorrection};
}

bool CLiveLog::CorrectionChangePending() const
{
    CMutexLocker lock(*this);
    return m_pendingCorrection.pending;
}

CLiveLog::AppliedCorrection CLiveLog::LastAppliedCorrection() const
{
    CMutexLocker lock(*this);
    return m_appliedCorrection;
}

// Returns true when a change was carried out, which makes the caller refresh the information as
// well as repaint.
bool CLiveLog::ApplyPendingCorrection()
{
    if (!m_pendingCorrection.pending) {
        return false;
    }
    const PendingCorrection change = m_pendingCorrection;
    m_pendingCorrection = PendingCorrection{};
    // Both differences must be taken before the header is overwritten below: with 1.0 in the
    // header and 1.5 requested, stored Leq values move by +0.5.
    const double deltaLeq = change.leqCorrection - Header().leqCorrection;
    const double deltaLevel = change.levelCorrection - Header().levelCorrection;
    if (m_observer != nullptr) {
        // Called with the lock held, before the header and records change.
        m_observer->CorrectionsApplied(change.leqCorrection, change.levelCorrection);
    }
    // The number grows by one per applied change, so a caller can tell a new change from one it
    // has already seen.
    m_appliedCorrection = {m_appliedCorrection.number + 1, Header().leqCorrection,
                           Header().levelCorrection,       change.leqCorrection,
                           change.levelCorrection,         m_environment.Now()};
    MutableHeader().leqCorrection = change.leqCorrection;
    MutableHeader().levelCorrection = change.levelCorrection;
    // The old extremes belong to the uncorrected levels. They are reset here and found again by
    // ShiftRecords, record by record.
    SetExtremes(0.0, 200.0, 0.0);
    if (IsOctave()) {
        ShiftRecords(MutableOctaveRecords(), deltaLeq, deltaLevel);
    } else {
        ShiftRecords(MutableRecords(), deltaLeq, deltaLevel);
    }
    // Every stored record has changed, so appending is not enough. The result also settles an
    // earlier failed write, since the whole file is written here.
    m_fileBehind = !RewriteFile();
    for (float& rolling : MutableRollingSeries()) {
        Shift(rolling, deltaLeq);
    }
    // The live values move with the series, so GetLiveLeqs agrees with the shifted records before
    // another one arrives.
    m_currentPeriodLeq += deltaLeq;
    m_currentRollingLeq += deltaLeq;
    UpdateLevelSummary();
    return true;
}

template <class Record>
void CLiveLog::ShiftRecords(RecordList<Record>& records, double deltaLeq, double deltaLevel)
{
    for (Record& record : records) {
        Shift(record.minLevel, deltaLevel);
        Shift(record.maxLevel, deltaLevel);
        Shift(record.level, deltaLevel);
        Shift(record.peak, deltaLevel);
        Shift(record.sessionLeq, deltaLeq);
        Shift(record.periodLeq, deltaLeq);
        UpdateExtremes(record);
    }
}

// --- Realignment -------------------------------------------------------------------------------

bool CLiveLog::RealignRecord(std::uint32_t step)
{
    bool realigned = false;
    {
        CMutexLocker lock(*this);
        if (!m_live) {
            return false;
        }
        realigned =
            IsOctave() ? Realign(MutableOctaveRecords(), step) : Realign(MutableRecords(), step);
    }
    Notify(true, false);
    return realigned;
}

// Rebuilds the last record but one from its neighbours: its time becomes one step after the record
// before it, its measured values their means. With times 100, 104, 110 and step 5, the middle one
// becomes 105.
template <class Record>
bool CLiveLog::Realign(RecordList<Record>& records, std::uint32_t step)
{
    const std::size_t count = records.size();
    // Without a neighbour on both sides there is nothing to interpolate, which counts as success.
    if (count <= 2) {
        return true;
    }
    // The record before the gap must itself be one step after its predecessor, or it is no sound
    // base for the new time. With exactly three records there is no predecessor to check. The
    // subtraction is done in 64 bits so that it cannot wrap.
    if (count > 3 &&
        std::int64_t{records[count - 3].time} - records[count - 4].time != std::int64_t{step}) {
        return false;
    }
    const Record& a = records[count - 3];
    const Record& b = records[count - 1];
    Record& m = records[count - 2];
    m.time = a.time + step;
    // Field by field by name: the records are packed, and a float reached through a member
    // pointer would be read and written as if it were aligned.
    m.minLevel = Mean(a.minLevel, b.minLevel);
    m.maxLevel = Mean(a.maxLevel, b.maxLevel);
    m.level = Mean(a.level, b.level);
    m.sessionLeq = Mean(a.sessionLeq, b.sessionLeq);
    m.periodLeq = Mean(a.periodLeq, b.periodLeq);
    m.intervalLeq = Mean(a.intervalLeq, b.intervalLeq);
    m.peak = Mean(a.peak, b.peak);
    m.duration = a.duration;
    // Temperatures can be below zero, so this one is compared with the marker; the fields below
    // treat any negative value as not recorded and leave it alone.
    if (m.temperature > kNotRecorded) {
        m.temperature = Mean(a.temperature, b.temperature);
    }
    if (m.humidity >= 0.0f) {
        m.humidity = Mean(a.humidity, b.humidity);
    }
    if (m.windSpeed >= 0.0f) {
        m.windSpeed = Mean(a.windSpeed, b.windSpeed);
    }
    if (m.reserved >= 0.0f) {
        m.reserved = Mean(a.reserved, b.reserved);
    }
    if (m.windDirection >= 0.0f) {
        m.windDirection =
            static_cast<float>(std::fmod(Mean(a.windDirection, b.windDirection), 360.0));
    }
    if constexpr (std::is_same_v<Record, OctaveLogRecord>) {
        for (int band = 0; band < kBandCount; ++band) {
            m.bandSessionLeq[band] = Mean(a.bandSessionLeq[band], b.bandSessionLeq[band]);
            m.bandIntervalLeq[band] = Mean(a.bandIntervalLeq[band], b.bandIntervalLeq[band]);
            m.bandMin[band] = Mean(a.bandMin[band], b.bandMin[band]);
            m.bandMax[band] = Mean(a.bandMax[band], b.bandMax[band]);
            m.bandLevel[band] = Mean(a.bandLevel[band], b.bandLevel[band]);
        }
    }
    return true;
}

// --- Queries -----------------------------------------------------------------------------------

bool CLiveLog::GetLiveLeqs(double& periodLeq, double& rollingLeq) const
{
    CMutexLocker lock(*this);
    if (!m_live || !HasPeriods(CurrentInfo())) {
        periodLeq = rollingLeq = kNoLiveLeq;
        return false;
    }
    periodLeq = m_currentPeriodLeq;
    rollingLeq = m_currentRollingLeq;
    return true;
}

bool CLiveLog::IsLive() const
{
    CMutexLocker lock(*this);
    return m_live;
}

std::int32_t CLiveLog::CurrentGuideline() const
{
    CMutexLocker lock(*this);
    return CurrentInfo().guideline;
}

bool CLiveLog::CurrentOctaveLogging() const
{
    CMutexLocker lock(*this);
    return CurrentInfo().guideline == kGuidelineBritishIndustrial &&
           CurrentInfo().guidelineParams.britishIndustrial.octaveLogging != 0;
}

void CLiveLog::ClockStarted(std::int64_t now)
{
    CMutexLocker lock(*this);
    // The start time may move only until the first record is in.
    if (!m_live || RecordCount() != 0 || Header().startTime == static_cast<std::uint32_t>(now)) {
        return;
    }
    MutableHeader().startTime = static_cast<std::uint32_t>(now);
    // When the file is already behind, the next full write carries the new header too, so nothing
    // is written here.
    if (!m_fileBehind) {
        m_fileBehind = !File()->RewriteHeaderAndInfo(Header(), LogInfo());
    }
}

void CLiveLog::EquipmentKnown()
{
    {
        CMutexLocker lock(*this);
        if (!m_live) {
            return;
        }
        // Both informations are updated, the log information before the header, which takes its
        // sensitivity and class from it.
        TakeLiveEquipment(CurrentInfo(), m_start, m_environment);
        TakeLiveEquipment(MutableLogInfo(), m_start, m_environment);
        MutableHeader().sensitivityStart = LogInfo().micSensitivity;
        MutableHeader().micClass = LogInfo().micClass;
        if (!m_fileBehind) {
            m_fileBehind = !File()->RewriteHeaderAndInfo(Header(), LogInfo());
        }
    }
    Notify(false, true);
}

bool CLiveLog::FileInStep() const
{
    CMutexLocker lock(*this);
    return !m_fileBehind;
}

// Call it without holding the lock. The information is refreshed before the repaint.
void CLiveLog::Notify(bool repaint, bool refreshInformation)
{
    if (m_observer == nullptr) {
        return;
    }
    if (refreshInformation) {
        m_observer->RefreshLogInformation();
    }
    if (repaint) {
        m_observer->Repaint();
    }
}

}  // namespace quorvant
