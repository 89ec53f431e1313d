#include "leq/CLeqFileLoader.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "leq/CLeqData.h"
#include "leq/CRollingSeriesBuilder.h"
#include "leq/HugePageAdvice.h"
#include "leq/OldSpInfoConversion.h"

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

// In old SP-INFO records the second repeatability field was never set; it means 1.0.
constexpr std::size_t kOldSpInfoSigma2Offset = 1829;

}  // namespace

bool CLeqFileLoader::Load(const std::string& path, bool& noData)
{
    noData = false;
    try {
        if (LoadFile(path, noData)) {
            return true;
        }
    } catch (const std::bad_alloc&) {
        // A log that does not fit in memory is a failed load, not a crash.
    }
    m_source.Close();
    if (m_started) {
        EmptyLog();
    }
    return false;
}

bool CLeqFileLoader::LoadFile(const std::string& path, bool& noData)
{
    if (!m_source.Open(path)) {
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
    ZeroSpanSeries();
    DeriveSeries();
    m_log.m_header.version = kCurrentLogVersion;
    m_log.m_logInfo.tag = kLogInfoTag;
    m_log.m_path = path;
    return true;
}

// The span series starts with a zero for every record.
void CLeqFileLoader::ZeroSpanSeries()
{
    AssignZeros(m_log.m_spanSeries, m_log.RecordCount());
}

void CLeqFileLoader::EmptyLog()
{
    m_log.ClearRecordsAndSeries();
    m_log.m_header = LogHeader{};
}

bool CLeqFileLoader::ReadHeader()
{
    std::uint8_t start[kOldLogHeaderSize];
    if (!m_source.ReadInto(start, sizeof start)) {
        return false;
    }
    LogHeader& header = m_log.m_header;
    if (HasFullHeader(LoadLittleEndian<std::uint32_t>(start))) {
        m_dataOffset = sizeof(LogHeader);
        return m_source.Rewind() && m_source.ReadInto(&header, sizeof header);
    }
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
                                     std::vector<typename Reader::Record>& records)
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
    return true;
}

// Records stored exactly as they are held in memory are checked where they lie in the file
// buffer, and each run of accepted ones is copied into the record list in one piece: the list,
// which has room for them all, is never cleared to zeros first, and a rejected record is never
// copied. The stored form's reader only checks a record, so the stored bytes are the record.
// False when the file ended inside the records it held when it was opened.
template <class Reader>
bool CLeqFileLoader::ReadStoredForm(const Reader& reader,
                                    std::vector<typename Reader::Record>& records,
                                    ReadContext& context)
{
    using Record = typename Reader::Record;
    const std::size_t expected = ExpectedRecordCount(sizeof(Record));
    AdviseHugePages(records.data(), records.capacity() * sizeof(Record));
    PrefaultForWriting(records.data(), expected * sizeof(Record));
    Record candidate;
    for (std::size_t left = expected; left > 0;) {
        std::size_t count = 0;
        const std::uint8_t* block = m_source.NextRecords(sizeof(Record), left, count);
        if (block == nullptr) {
            return false;
        }
        left -= count;
        const auto* stored = reinterpret_cast<const Record*>(block);
        std::size_t run = 0;  // first record of the current run of accepted ones
        for (std::size_t i = 0; i < count; ++i) {
            if (reader.Decode(block + i * sizeof(Record), candidate, context)) {
                m_log.UpdateExtremes(candidate);
                context.previousTime = candidate.time;
                continue;
            }
            records.insert(records.end(), stored + run, stored + i);
            run = i + 1;
        }
        records.insert(records.end(), stored + run, stored + count);
    }
    // The record summary is formed when a statistic first asks for it, not paid for by every load.
    m_log.m_summaryValid = false;
    return true;
}

void CLeqFileLoader::DeriveSeries()
{
    LogInfoRecord& info = m_log.m_logInfo;
    if (info.guideline == kGuidelineOldSpInfo) {
        m_log.m_header.uncertainty = ConvertOldSpInfo(info);
        return;
    }
    if (!HasPeriods(info)) {
        return;
    }
    m_log.SetPeriodPhase(true);
    // The period values and the rolling series in one pass over the records.
    CRollingSeriesBuilder(m_log).Build(RollingLength(info));
    if (info.guideline == kGuidelineBritishIndustrial) {
        DeriveBritishIndustrialBands();
    }
}

void CLeqFileLoader::DeriveBritishIndustrialBands()
{
    // The chosen bands' session levels count towards the log's extremes.
    const auto& flags = m_log.m_logInfo.guidelineParams.britishIndustrial.bandFlags;
    CRollingSeriesBuilder(m_log).BuildBandPeriods(flags, m_log.m_highestLevel, m_log.m_lowestLevel);
}

}  // namespace quorvant
