/*
 * Turns announced logs and single records into files, one per station and log. A record goes
 * straight into its file when it is the next index, or into a map in memory that is drained once
 * the gap before it closes. Two counts per log carry the progress: the records in the file, and
 * how many of them are known to be synced; replay is asked for from the second. Open has to run
 * before logs are announced, because an existing file that it has not taken in blocks the creation
 * of that log.
 */
#include "mqtt/CFleetArchive.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "mqtt/MqttNames.h"

namespace quorvant {

namespace fs = std::filesystem;

namespace {

// Everything before the first record; ReopenLog takes it off the file size to count the records.
constexpr std::size_t kHeaderBytes = sizeof(LogHeader) + sizeof(LogInfoRecord);
constexpr const char* kExtension = ".leq";

// Needed only for reopened files; a newly announced log brings its record size in the message.
std::size_t RecordSizeOf(const LogHeader& header)
{
    return (header.flags & kLogFlagOctave) != 0 ? sizeof(OctaveLogRecord) : sizeof(LogRecord);
}

// The string must be at least as long as the struct. The bytes are copied because a string's
// buffer need not be aligned for it.
LogHeader HeaderOf(const std::string& bytes)
{
    LogHeader header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    return header;
}

LogInfoRecord InfoOf(const std::string& bytes)
{
    LogInfoRecord info{};
    std::memcpy(&info, bytes.data() + sizeof(LogHeader), sizeof info);
    return info;
}

// The header bytes with the record count the archive's own file has.
std::string WithRecordCount(std::string bytes, std::uint32_t count)
{
    // The station's own figure need not match what has arrived here, so ours goes over it.
    std::memcpy(bytes.data() + offsetof(LogHeader, recordCount), &count, sizeof count);
    return bytes;
}

}  // namespace

// Between calls durable never exceeds appended, and once there is a writer the held records all
// lie beyond the next index.
struct CFleetArchive::Log {
    std::unique_ptr<CLeqFileWriter> writer;  // none until the station announced the log
    std::string header;                      // as the archive's file holds it
    std::size_t recordSize = 0;
    // Indexes count from 0, so this is also the index of the one record the file can take next.
    std::uint64_t appended = 0;  // records in the file
    std::uint64_t durable = 0;   // of those, synced
    // Raw bytes by record index; the map's order puts the record closest to the hole first.
    std::map<std::uint64_t, std::string> held;
    std::uint64_t holeStart = 0;  // the first missing index when records began to be held
    bool heldOverflowNoted = false;
};

// Touches no disk until Open(). The sink must be callable, since it is called here without a test.
CFleetArchive::CFleetArchive(std::string directory, NoteSink note)
    : m_directory(std::move(directory)), m_note(std::move(note))
{
}

CFleetArchive::~CFleetArchive()
{
    // The result is lost here, so an owner who must know about a failure calls Close() first; a
    // second Close() finds no logs and does nothing.
    Close();
}

bool CFleetArchive::Open(std::string* why)
{
    std::error_code error;
    fs::create_directories(m_directory, error);
    // This test decides, not the error of the creation above.
    if (!fs::is_directory(m_directory, error)) {
        *why = "the archive folder " + m_directory + " cannot be created";
        return false;
    }
    for (const auto& stationEntry : fs::directory_iterator(m_directory, error)) {
        const std::string station = stationEntry.path().filename().string();
        if (!stationEntry.is_directory(error) || !IsValidStationName(station, nullptr)) {
            continue;
        }
        for (const auto& fileEntry : fs::directory_iterator(stationEntry.path(), error)) {
            if (fileEntry.is_regular_file(error) && fileEntry.path().extension() == kExtension) {
                // The result is dropped on purpose: one unusable file is noted and the others are
                // still taken in.
                ReopenLog(station, fileEntry.path().filename().string());
            }
        }
    }
    if (error) {
        *why = "the archive folder " + m_directory + " cannot be read: " + error.message();
        return false;
    }
    return true;
}

// Takes a file in only if its name, header and info record agree with what this archive writes;
// otherwise the log stays out of m_logs and AddLog() will refuse to create over the file.
bool CFleetArchive::ReopenLog(const std::string& station, const std::string& file)
{
    const std::string logId = file.substr(0, file.size() - std::strlen(kExtension));
    if (!IsValidLogId(logId, nullptr)) {
        return false;
    }
    const std::string path = LogPath(station, logId);
    // Zero-filled, so that a file shorter than the header still gives defined values to look at
    // until gcount() rules it out.
    std::string bytes(kHeaderBytes, '\0');
    std::ifstream in(path, std::ios::binary);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const LogHeader header = HeaderOf(bytes);
    // The name must repeat the header's start: a file whose startTime is 1700000000 has to be
    // called 1700000000-something.leq.
    const bool usable = in.gcount() == static_cast<std::streamsize>(kHeaderBytes) &&
                        header.version == kCurrentLogVersion && InfoOf(bytes).tag == kLogInfoTag &&
                        logId.starts_with(std::to_string(header.startTime) + "-");
    auto log = std::make_unique<Log>();
    log->writer = std::make_unique<CLeqFileWriter>();
    log->recordSize = RecordSizeOf(header);
    // The header test comes first, so that a file failing it is never handed to the writer.
    if (!usable || !log->writer->Reopen(path, log->recordSize, WriteSafety::DurableWhenSynced)) {
        m_note("fleet: " + path +
               " is not an archive log this collector can append to; left alone");
        return false;
    }
    log->header = std::move(bytes);
    // The count comes from the file's size, as the count in the header is only as fresh as its
    // last rewrite. With 250 whole records behind the header this gives 250; the division drops a
    // partial one.
    log->appended = log->durable = (log->writer->Size() - kHeaderBytes) / log->recordSize;
    m_logs[{station, logId}] = std::move(log);
    return true;
}

// For a log that has its file this only refreshes the header; otherwise it creates the file and
// then writes the records that came before the announcement.
bool CFleetArchive::AddLog(const LogMessage& message, std::string* why)
{
    const Key key{message.station, message.logId};
    // A new key gets a null pointer here, which must be filled at once because the loops over
    // m_logs dereference every entry.
    std::unique_ptr<Log>& slot = m_logs[key];
    if (!slot) {
        slot = std::make_unique<Log>();
    }
    Log& log = *slot;
    if (log.writer) {
        const std::string header =
            WithRecordCount(message.header, static_cast<std::uint32_t>(log.appended));
        // Our count takes part in the comparison: an announcement repeated with nothing new writes
        // nothing, one that follows further records brings the count in the file up to date.
        if (header != log.header) {
            // The station rewrote its header (the log stopped): follow it, keeping our count.
            if (!log.writer->RewriteHeaderAndInfo(HeaderOf(header), InfoOf(header))) {
                *why = "the header of " + LogPath(key.first, key.second) + " cannot be rewritten";
                return false;
            }
            log.header = header;
        }
        return true;
    }
    const std::string path = LogPath(key.first, key.second);
    std::error_code error;
    // A file without a writer here is one that Open() did not take in, so it must not be replaced.
    if (fs::exists(path, error)) {
        *why = path + " exists but could not be read back; it is left alone";
        return false;
    }
    fs::create_directories(fs::path(path).parent_path(), error);
    // Kept local until Create() has succeeded: after a failure the log still counts as
    // unannounced, keeps its held records, and the next announcement tries again.
    auto writer = std::make_unique<CLeqFileWriter>();
    const std::string header = WithRecordCount(message.header, 0);
    if (!writer->Create(path, HeaderOf(header), InfoOf(header), WriteSafety::DurableWhenSynced)) {
        *why = path + " cannot be created";
        return false;
    }
    log.writer = std::move(writer);
    log.header = header;
    log.recordSize = message.recordSize;
    RecordResult ignored;
    // Comes after recordSize is set, since AppendHeld() checks every record against it. The result
    // can go, because the collector asks for replay of a newly archived log in any case.
    AppendHeld(log, key, &ignored);
    return true;
}

// Null for an unknown log; unlike operator[] it adds no entry.
CFleetArchive::Log* CFleetArchive::FindLog(const Key& key)
{
    const auto found = m_logs.find(key);
    return found == m_logs.end() ? nullptr : found->second.get();
}

// Sorts a record by its index. With 10 records in the file, index 9 is a duplicate, 10 is appended
// and 12 is held. Without a file everything new is held, index 0 included.
CFleetArchive::RecordResult CFleetArchive::AddRecord(const RecordMessage& record)
{
    const Key key{record.station, record.logId};
    Log* log = FindLog(key);
    if (log == nullptr) {
        // A record may arrive before the message that announces its log; the entry made here has
        // no writer and just collects.
        log = (m_logs[key] = std::make_unique<Log>()).get();
    }
    if (record.index < log->appended || log->held.contains(record.index)) {
        ++m_duplicates;
        RecordResult result;
        result.kind = RecordResult::Kind::Duplicate;
        return result;
    }
    // Before the announcement the right size is unknown, so held records are checked in
    // AppendHeld() instead.
    if (log->writer && record.raw.size() != log->recordSize) {
        // The kind stays at its default, Refused.
        RecordResult result;
        result.why = "record " + std::to_string(record.index) + " of " + Name(key) + " has " +
                     std::to_string(record.raw.size()) + " bytes, the log's records " +
                     std::to_string(log->recordSize);
        return result;
    }
    // Lower indexes were dropped above, so what passes this test is exactly the next record.
    if (!log->writer || record.index > log->appended) {
        RecordResult result;
        Hold(*log, key, record, &result);
        return result;
    }
    return Append(*log, key, record);
}

// The caller guarantees a writer and record.index equal to log.appended; nothing below checks the
// index again.
CFleetArchive::RecordResult CFleetArchive::Append(Log& log, const Key& key,
                                                  const RecordMessage& record)
{
    RecordResult result;
    if (!WriteRecord(log, record.raw)) {
        result.why = "record " + std::to_string(record.index) + " of " + Name(key) +
                     " cannot be written to " + LogPath(key.first, key.second);
        return result;
    }
    result.kind = RecordResult::Kind::Appended;
    // This record may have been the last one missing before the held ones.
    if (!log.held.empty()) {
        AppendHeld(log, key, &result);
    }
    return result;
}

void CFleetArchive::Hold(Log& log, const Key& key, const RecordMessage& record,
                         RecordResult* result)
{
    // A record dropped here is reported as Held too. It is not lost for good: durable cannot pass
    // the hole, so a later want still covers it.
    if (log.held.size() >= kMaxHeldRecords) {
        if (!log.heldOverflowNoted) {
            m_note("fleet: " + Name(key) + ": more than " + std::to_string(kMaxHeldRecords) +
                   " records wait for a hole to be filled; later ones are left to the replay");
            log.heldOverflowNoted = true;
        }
        result->kind = RecordResult::Kind::Held;
        return;
    }
    // Taken before the insertion, after which the map is never empty.
    const bool first = log.held.empty();
    if (first) {
        log.holeStart = log.appended;
    }
    log.held.emplace(record.index, record.raw);
    result->kind = RecordResult::Kind::Held;
    // Only the first held record opens a hole, so a long run behind it causes one note and one
    // request. With 10 records in the file and index 13 arriving, the note says 10..12.
    if (first) {
        result->holeOpened = true;
        m_note("fleet: " + Name(key) + ": " +
               (log.writer
                    ? "records " + std::to_string(log.appended) + ".." +
                          std::to_string(record.index - 1) + " missing"
                    : "record " + std::to_string(record.index) + " of a log not announced yet") +
               "; asking the station for them");
    }
}

// Writes held records for as long as they continue the file. With 11 in the file and 11, 12 and 15
// held, it writes 11 and 12, then stops at 15 with the count at 13 and the hole still open.
void CFleetArchive::AppendHeld(Log& log, const Key& key, RecordResult* result)
{
    if (log.held.empty()) {
        return;
    }
    while (!log.held.empty() && log.held.begin()->first <= log.appended) {
        // Extracting moves the record out of the map without copying its bytes, and it is gone
        // from there whatever happens next.
        auto next = log.held.extract(log.held.begin());
        if (next.key() < log.appended) {
            ++m_duplicates;
            continue;
        }
        // On failure the count stays, so a fresh copy of this index is again the next record; the
        // ones behind it remain held.
        if (next.mapped().size() != log.recordSize || !WriteRecord(log, next.mapped())) {
            m_note("fleet: " + Name(key) + ": record " + std::to_string(next.key()) +
                   " cannot be archived; it will be asked for again");
            break;
        }
    }
    if (log.held.empty()) {
        log.heldOverflowNoted = false;
        // The collector answers this with a new want, which also covers records dropped while the
        // map was full.
        result->holeFilled = true;
        m_note("fleet: " + Name(key) + ": hole filled, records " + std::to_string(log.holeStart) +
               ".." + std::to_string(log.appended - 1) + " archived");
    }
}

// Chooses the record type by size alone, so the two types must differ in size. Any other size
// writes nothing and returns false. The log must have a writer.
bool CFleetArchive::WriteRecord(Log& log, const std::string& raw)
{
    bool written = false;
    if (raw.size() == sizeof(OctaveLogRecord)) {
        OctaveLogRecord record;
        std::memcpy(&record, raw.data(), sizeof record);
        written = log.writer->Append(record);
    } else if (raw.size() == sizeof(LogRecord)) {
        LogRecord record;
        std::memcpy(&record, raw.data(), sizeof record);
        written = log.writer->Append(record);
    }
    // Counting only successful writes keeps appended equal to the next index.
    if (written) {
        ++log.appended;
    }
    return written;
}

// Carries on past a file that fails; its durable count stays behind, so the next call tries it
// again.
bool CFleetArchive::Sync()
{
    bool all = true;
    for (const auto& [key, log] : m_logs) {
        if (!log->writer || log->durable == log->appended) {
            continue;
        }
        if (log->writer->SyncRecords()) {
            log->durable = log->appended;
        } else {
            m_note("fleet: " + LogPath(key.first, key.second) + " cannot be synced to disk");
            all = false;
        }
    }
    return all;
}

// Each job carries the count of this moment, so that records appended while the sync runs are not
// taken for durable.
std::vector<mqtt::ArchiveSyncJob> CFleetArchive::SyncJobs() const
{
    std::vector<mqtt::ArchiveSyncJob> jobs;
    for (const auto& [key, log] : m_logs) {
        if (log->writer && log->durable != log->appended) {
            jobs.push_back({key.first, key.second, LogPath(key.first, key.second), log->appended});
        }
    }
    return jobs;
}

void CFleetArchive::SyncedUpTo(const mqtt::ArchiveSyncJob& job)
{
    Log* log = FindLog({job.station, job.logId});
    // Close() empties the map, so an outcome may arrive for a log that is gone.
    if (log == nullptr || !log->writer) {
        return;
    }
    if (!job.synced) {
        m_note("fleet: " + job.path + " cannot be synced to disk");
        return;
    }
    // With a job for 120 records and 150 in the file by now, durable becomes 120 and the other 30
    // wait for the next round. The maximum keeps a late outcome from moving the count back.
    log->durable = std::max(log->durable, std::min(job.count, log->appended));
}

bool CFleetArchive::HasUnsynced() const
{
    for (const auto& [key, log] : m_logs) {
        if (log->durable != log->appended) {
            return true;
        }
    }
    return false;
}

WantMessage CFleetArchive::Want(const std::string& station) const
{
    WantMessage want;
    // Keys sort by station first, so one station's logs lie side by side from here on. Logs not
    // announced yet are included with 0, which asks for them from the start.
    for (auto it = m_logs.lower_bound({station, std::string()});
         it != m_logs.end() && it->first.first == station; ++it) {
        want.logs[it->first.second] = it->second->durable;
    }
    return want;
}

std::vector<CFleetArchive::LogSummary> CFleetArchive::Summaries(const std::string& station) const
{
    std::vector<LogSummary> summaries;
    for (auto it = m_logs.lower_bound({station, std::string()});
         it != m_logs.end() && it->first.first == station; ++it) {
        const Log& log = *it->second;
        LogSummary summary{it->first.second, log.durable, {}};
        // Walks the held indexes in order, noting each jump. With 10 records in the file and 12,
        // 13 and 17 held, the spans are 10..11 and 14..16.
        std::uint64_t next = log.appended;
        for (const auto& [index, raw] : log.held) {
            if (summary.holes.size() == kMaxHolesShown) {
                break;
            }
            if (index > next) {
                summary.holes.emplace_back(next, index - 1);
            }
            next = index + 1;
        }
        summaries.push_back(std::move(summary));
    }
    return summaries;
}

std::vector<std::string> CFleetArchive::Stations() const
{
    std::vector<std::string> stations;
    for (const auto& [key, log] : m_logs) {
        // The map is sorted by station, so comparing with the last name is enough to leave out
        // repeats.
        if (stations.empty() || stations.back() != key.first) {
            stations.push_back(key.first);
        }
    }
    return stations;
}

// False for a log that so far has only held records.
bool CFleetArchive::IsArchived(const std::string& station, const std::string& logId) const
{
    const auto found = m_logs.find({station, logId});
    return found != m_logs.end() && found->second->writer != nullptr;
}

std::uint64_t CFleetArchive::DurableCount(const std::string& station,
                                          const std::string& logId) const
{
    const auto found = m_logs.find({station, logId});
    return found == m_logs.end() ? 0 : found->second->durable;
}

// Only builds the path; the log need not be known or its file exist.
std::string CFleetArchive::LogPath(const std::string& station, const std::string& logId) const
{
    return (fs::path(m_directory) / station / (logId + kExtension)).string();
}

std::string CFleetArchive::NewestLogPath(const std::string& station) const
{
    std::string newest;
    std::uint32_t newestStart = 0;
    for (auto it = m_logs.lower_bound({station, std::string()});
         it != m_logs.end() && it->first.first == station; ++it) {
        if (!it->second->writer) {
            continue;
        }
        const std::uint32_t start = HeaderOf(it->second->header).startTime;
        // The first log is taken whatever its start; among equal starts the one with the greatest
        // id wins.
        if (newest.empty() || start >= newestStart) {
            newest = LogPath(station, it->first.second);
            newestStart = start;
        }
    }
    return newest;
}

std::string CFleetArchive::Name(const Key& key) const
{
    return key.first + " log " + key.second;
}

bool CFleetArchive::Close()
{
    // The records are synced before the headers that count them are rewritten.
    bool all = Sync();
    for (auto& [key, log] : m_logs) {
        if (!log->writer) {
            continue;
        }
        const std::string header =
            WithRecordCount(log->header, static_cast<std::uint32_t>(log->appended));
        // The call stands before the && so that every file is rewritten and closed even after an
        // earlier failure.
        all = log->writer->RewriteHeaderAndInfo(HeaderOf(header), InfoOf(header)) && all;
        all = log->writer->Close() && all;
        log->writer.reset();
    }
    m_logs.clear();
    return all;
}

}  // namespace quorvant
