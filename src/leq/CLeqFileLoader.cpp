#include "leq/CLeqFileLoader.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "leq/CLeqData.h"
#include "leq/CRollingSeriesBuilder.h"
#include "leq/CatchUpWorker.h"
#include "leq/HugePageAdvice.h"
#include "leq/OldSpInfoConversion.h"
#include "leq/PlainRecordCheck.h"
#include "leq/RollingBuildSupport.h"

namespace quorvant {

namespace {

using namespace record_readers;

bool HasFullHeader(std::uint32_t version)
{
    return version == kLogVersion40 || version == kLogVersion41 || version == kLogVersion42 ||
           version == kLogVersion43;
}

bool HasNoInformation(std::uint32_t version)
{
    return version == kLogVersion38 || version == kLogVersion39 || version == kLogVersion40;
}

bool HasInformation(std::uint32_t version)
{
    return version == kLogVersion41 || version == kLogVersion42 || version == kLogVersion43;
}

bool IsKnownVersion(std::uint32_t version)
{
    return HasNoInformation(version) || HasInformation(version);
}

// The extremes of the records accepted from one piece of the file, kept as the records keep
// them. Every accepted level is a finite float, so taking them a piece at a time and then
// raising the log's extremes with them gives exactly what record by record would; ties keep the
// earlier value either way.
struct PieceExtremes {
    float peak = -std::numeric_limits<float>::infinity();
    float maxLevel = -std::numeric_limits<float>::infinity();
    float minLevel = std::numeric_limits<float>::infinity();

    template <class Record>
    void Add(const Record& record)
    {
        peak = record.peak > peak ? record.peak : peak;
        maxLevel = record.maxLevel > maxLevel ? record.maxLevel : maxLevel;
        minLevel = record.minLevel < minLevel ? record.minLevel : minLevel;
    }
};

// Whether all `count` records at `piece` are accepted, each checked against the one before it;
// `extremes` are those of them all. Nothing in it depends on whether the record before was
// accepted, so it runs without a branch per record: the usual case costs little, and only a
// piece with a rejected record is taken record by record.
template <class Reader>
bool AllAccepted(const Reader& reader, const typename Reader::Record* piece, std::size_t count,
                 ReadContext context, PieceExtremes& extremes)
{
    bool all = true;
    for (std::size_t i = 0; i < count; ++i) {
        all &= reader.Accepts(piece[i], context);
        extremes.Add(piece[i]);
        context.previousTime = piece[i].time;
    }
    return all;
}

// The plain records as they are stored today, checked the faster way.
bool AllAccepted(const CurrentRecordReader<LogRecord>&, const LogRecord* piece, std::size_t count,
                 ReadContext context, PieceExtremes& extremes)
{
    const PlainPieceCheck check = CheckPlainPiece(piece, count, context.previousTime);
    extremes.peak = check.peak;
    extremes.maxLevel = check.maxLevel;
    extremes.minLevel = check.minLevel;
    return check.allAccepted;
}

// In old SP-INFO records the second repeatability field was never set; it means 1.0.
constexpr std::size_t kOldSpInfoSigma2Offset = 1829;

}  // namespace

bool CLeqFileLoader::Load(const std::string& path, bool& noData)
{
    noData = false;
    m_log.m_loadNote = LoadNote{};
    try {
        if (LoadFile(path, noData)) {
            return true;
        }
    } catch (const std::bad_alloc&) {
        // A log that does not fit in memory is a failed load, not a crash.
        m_log.m_loadNote.problem = LoadProblem::TooLarge;
    }
    m_source.Close();
    m_loadingBuild.reset();
    m_octaveLoadingBuild.reset();
    m_loadingBands.reset();
    if (m_started) {
        EmptyLog();
    }
    return false;
}

bool CLeqFileLoader::LoadFile(const std::string& path, bool& noData)
{
    if (!m_source.Open(path)) {
        m_log.m_loadNote.problem = LoadProblem::Unreadable;
        return false;
    }
    m_started = true;
    EmptyLog();
    if (!ReadHeader() || !ReadInformation() || !ReadRecords()) {
        return false;
    }
    m_source.Close();
    if (m_log.RecordCount() == 0) {
        noData = true;
        return false;
    }
    m_log.m_header.recordCount = static_cast<std::uint32_t>(m_log.RecordCount());
    m_log.ZeroSpanSeriesWhenUsed();
    DeriveSeries();
    m_log.m_header.version = kCurrentLogVersion;
    m_log.m_logInfo.tag = kLogInfoTag;
    m_log.m_path = path;
    return true;
}

void CLeqFileLoader::EmptyLog()
{
    m_log.ClearRecordsAndSeries();
    m_log.m_header = LogHeader{};
}

bool CLeqFileLoader::ReadHeader()
{
    std::uint8_t start[kOldLogHeaderSize];
    LoadNote& note = m_log.m_loadNote;
    // The version word first: it tells a cut log from a file that is no log at all.
    constexpr std::size_t kVersionSize = sizeof(std::uint32_t);
    if (!m_source.ReadInto(start, kVersionSize)) {
        note.problem = LoadProblem::NotALog;
        return false;
    }
    note.version = LoadLittleEndian<std::uint32_t>(start);
    if (!IsKnownVersion(note.version)) {
        note.problem = (note.version >> 8) == (kCurrentLogVersion >> 8)
                           ? LoadProblem::UnknownVersion
                           : LoadProblem::NotALog;
        return false;
    }
    note.problem = LoadProblem::CutInHeader;
    if (!m_source.ReadInto(start + kVersionSize, sizeof start - kVersionSize)) {
        return false;
    }
    LogHeader& header = m_log.m_header;
    if (HasFullHeader(LoadLittleEndian<std::uint32_t>(start))) {
        // The rest of the header follows what was read already: no second read from the start.
        static_assert(sizeof(LogHeader) > kOldLogHeaderSize);
        auto* bytes = reinterpret_cast<std::uint8_t*>(&header);
        std::memcpy(bytes, start, sizeof start);
        m_dataOffset = sizeof(LogHeader);
        if (!m_source.ReadInto(bytes + sizeof start, sizeof(LogHeader) - sizeof start)) {
            return false;
        }
        note.problem = LoadProblem::None;
        return true;
    }
    note.problem = LoadProblem::None;
    // Before the flags field existed: version, start time, then the fields from the weighting on.
    m_dataOffset = kOldLogHeaderSize;
    header.version = LoadLittleEndian<std::uint32_t>(start);
    header.startTime = LoadLittleEndian<std::uint32_t>(start + 4);
    header.flags = 0;
    constexpr std::size_t kTail = sizeof(LogHeader) - offsetof(LogHeader, weighting);
    static_assert(kTail == kOldLogHeaderSize - 8);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&header) + offsetof(LogHeader, weighting),
                start + 8, kTail);
    return true;
}

bool CLeqFileLoader::ReadInformation()
{
    const std::uint32_t version = m_log.m_header.version;
    LogInfoRecord& info = m_log.m_logInfo;
    if (HasNoInformation(version)) {
        info = LogInfoRecord{};
        info.micClass = m_log.m_header.micClass;
        info.micSensitivity = m_log.m_header.sensitivityStart;
        return true;
    }
    if (!HasInformation(version) || !m_source.ReadInto(&info, sizeof info)) {
        m_log.m_loadNote.problem = LoadProblem::CutInInformation;
        return false;
    }
    m_dataOffset += sizeof info;
    if (info.tag == kOldLogInfoTag && info.guideline == kGuidelineOldSpInfo) {
        const double sigma2 = 1.0;
        std::memcpy(reinterpret_cast<std::uint8_t*>(&info) + kOldSpInfoSigma2Offset, &sigma2,
                    sizeof sigma2);
    }
    return true;
}

bool CLeqFileLoader::ReadRecords()
{
    m_log.SetExtremes(-200.0, 200.0, -200.0);
    const bool octave = m_log.IsOctave();
    switch (m_log.m_header.version) {
        case kLogVersion38:
            return ReadRecordsWith(LegacyRecordReader(false), m_log.m_records);
        case kLogVersion40:
        case kLogVersion41:
            return ReadRecordsWith(LegacyRecordReader(true), m_log.m_records);
        case kLogVersion42:
            if (octave) {
                return ReadRecordsWith(TruncatedRecordReader<OctaveLogRecord, 259>(),
                                       m_log.m_octaveRecords);
            }
            return ReadRecordsWith(TruncatedRecordReader<LogRecord, 39>(), m_log.m_records);
        case kLogVersion39:
        case kLogVersion43:
            if (octave) {
                return ReadRecordsWith(CurrentRecordReader<OctaveLogRecord>(),
                                       m_log.m_octaveRecords);
            }
            return ReadRecordsWith(CurrentRecordReader<LogRecord>(), m_log.m_records);
        default:
            return false;
    }
}

std::size_t CLeqFileLoader::ExpectedRecordCount(std::size_t recordSize) const
{
    // From the bytes actually present, never from a count stored in the file.
    const std::uint64_t size = m_source.FileSize();
    return size > m_dataOffset ? static_cast<std::size_t>((size - m_dataOffset) / recordSize) : 0;
}

template <class Reader>
bool CLeqFileLoader::ReadRecordsWith(const Reader& reader,
                                     RecordList<typename Reader::Record>& records)
{
    records.reserve(std::max(CLeqData::kInitialCapacity, ExpectedRecordCount(Reader::kSize)));
    ReadContext context;
    if constexpr (Reader::kSize == sizeof(typename Reader::Record)) {
        if (!ReadStoredForm(reader, records, context)) {
            return true;  // the file ended inside a record: nothing more to read
        }
    }
    // Records the file gained since it was opened (a log still being written), and the older
    // forms that must be converted one by one.
    typename Reader::Record record;
    while (const std::uint8_t* bytes = m_source.Next(Reader::kSize)) {
        if (!reader.Decode(bytes, record, context)) {
            continue;
        }
        const std::size_t before = records.size();
        m_log.AppendRecord(record);
        if (records.size() != before + 1) {
            return false;
        }
        m_log.UpdateExtremes(record);
        context.previousTime = record.time;
    }
    // What the last Next could not hand out: a record cut off at the end of the file.
    m_log.m_loadNote.bytesLeftOut = m_source.Unread();
    return true;
}

// Records stored exactly as they are held in memory are read straight into the record list, a
// piece at a time, and checked where they lie: the list grows without being cleared to zeros
// first, and the file's bytes are copied once, by the read itself. A rejected record is closed
// over by the accepted ones after it. The stored form's reader only checks a record, so the
// stored bytes are the record.
// False when the file ended inside the records it held when it was opened.
template <class Reader>
bool CLeqFileLoader::ReadStoredForm(const Reader& reader,
                                    RecordList<typename Reader::Record>& records,
                                    ReadContext& context)
{
    using Record = typename Reader::Record;
    // Large enough to make a read's own cost small; smaller pieces were measured no faster.
    constexpr std::size_t kPieceRecords = (std::size_t{1} << 20) / sizeof(Record);
    const std::size_t expected = ExpectedRecordCount(sizeof(Record));
    std::size_t kept = records.size();
    // The room was reserved for them all: large pages are asked for before a byte of it is written.
    AdviseHugePages(records.data(), records.capacity() * sizeof(Record));
    records.resize(kept + expected);
    // The series are built a piece at a time behind the reading: alongside it where a second
    // processor is there, else right after each piece, while its records are still in the cache.
    std::optional<CatchUpWorker> series;
    if (auto step = BeginLoadingBuild(records)) {
        series.emplace(std::move(step), rolling::WorthASecondThread(expected));
    }
    bool whole = true;
    for (std::size_t next = kept, end = kept + expected; next < end && whole;) {
        Record* piece = records.data() + next;
        const std::size_t wanted = std::min(kPieceRecords, end - next);
        // Mapped piece by piece, just before the read fills it, so that it is still in the cache
        // when its records are checked.
        PrefaultForWriting(piece, wanted * sizeof(Record));
        const std::size_t got = m_source.ReadStraight(piece, wanted * sizeof(Record));
        const std::size_t count = got / sizeof(Record);
        whole = count == wanted;
        kept = KeepAccepted(reader, records.data(), kept, piece, count, context);
        next += count;
        if (series) {
            series->Announce(kept);
        }
    }
    if (series) {
        series->Stop();  // the records stay where they are until the series are built this far
    }
    records.resize(kept);
    // The record summary is formed when a statistic first asks for it, not paid for by every load.
    m_log.m_summaryValid = false;
    return whole;
}

// Checks `count` records read in at `piece` and moves each accepted one down to `kept`, which
// never lies past it; the extremes and the previous time follow the accepted ones. The new
// number of records kept.
template <class Reader>
std::size_t CLeqFileLoader::KeepAccepted(const Reader& reader, typename Reader::Record* records,
                                         std::size_t kept, const typename Reader::Record* piece,
                                         std::size_t count, ReadContext& context)
{
    PieceExtremes extremes;
    if (records + kept == piece && AllAccepted(reader, piece, count, context, extremes)) {
        m_log.UpdateExtremes(extremes);
        if (count > 0) {
            context.previousTime = piece[count - 1].time;
        }
        return kept + count;
    }
    extremes = PieceExtremes{};
    for (std::size_t i = 0; i < count; ++i) {
        const auto& record = piece[i];
        if (!reader.Accepts(record, context)) {
            continue;
        }
        extremes.Add(record);
        context.previousTime = record.time;
        if (records + kept != &record) {
            records[kept] = record;
        }
        ++kept;
    }
    m_log.UpdateExtremes(extremes);
    return kept;
}

bool CLeqFileLoader::DerivesRollingSeries() const
{
    const LogInfoRecord& info = m_log.m_logInfo;
    return info.guideline != kGuidelineOldSpInfo && HasPeriods(info);
}

template <class Record>
std::function<void(std::size_t)> CLeqFileLoader::BeginLoadingBuild(RecordList<Record>& records)
{
    if (!DerivesRollingSeries()) {
        return {};
    }
    m_log.SetPeriodPhase(true);
    auto build = std::make_unique<CRollingSeriesBuilder::LoadingBuild<Record>>(
        m_log, records, RollingLength(m_log.m_logInfo));
    auto* broadband = build.get();
    if constexpr (std::is_same_v<Record, OctaveLogRecord>) {
        m_octaveLoadingBuild = std::move(build);
        if (m_log.m_logInfo.guideline == kGuidelineBritishIndustrial) {
            m_loadingBands = std::make_unique<CRollingSeriesBuilder::LoadingBands>(
                m_log, m_log.m_logInfo.guidelineParams.britishIndustrial.bandFlags);
            return [broadband, bands = m_loadingBands.get()](std::size_t loaded) {
                broadband->Advance(loaded);
                bands->Advance(loaded);
            };
        }
    } else {
        m_loadingBuild = std::move(build);
    }
    return [broadband](std::size_t loaded) { broadband->Advance(loaded); };
}

// Builds what the reading left of the series; false when nothing was begun or the log turned out
// not to be uniform.
bool CLeqFileLoader::FinishLoadingBuild()
{
    const bool built = (m_loadingBuild && m_loadingBuild->Finish()) ||
                       (m_octaveLoadingBuild && m_octaveLoadingBuild->Finish());
    m_loadingBuild.reset();
    m_octaveLoadingBuild.reset();
    return built;
}

void CLeqFileLoader::DeriveSeries()
{
    LogInfoRecord& info = m_log.m_logInfo;
    if (info.guideline == kGuidelineOldSpInfo) {
        m_log.m_header.uncertainty = ConvertOldSpInfo(info);
        return;
    }
    if (!DerivesRollingSeries()) {
        return;
    }
    m_log.SetPeriodPhase(true);
    // The period values and the rolling series in one pass over the records: the one that read
    // them where it could.
    if (!FinishLoadingBuild()) {
        CRollingSeriesBuilder(m_log).Build(RollingLength(info));
    }
    if (info.guideline == kGuidelineBritishIndustrial) {
        DeriveBritishIndustrialBands();
    }
}

void CLeqFileLoader::DeriveBritishIndustrialBands()
{
    // The chosen bands' session levels count towards the log's extremes.
    if (m_loadingBands) {
        m_loadingBands->Finish(m_log.m_highestLevel, m_log.m_lowestLevel);
        m_loadingBands.reset();
        return;
    }
    const auto& flags = m_log.m_logInfo.guidelineParams.britishIndustrial.bandFlags;
    CRollingSeriesBuilder(m_log).BuildBandPeriods(flags, m_log.m_highestLevel, m_log.m_lowestLevel);
}

}  // namespace quorvant
