#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "leq/CLeqFileWriter.h"
#include "mqtt/CArchiveSyncer.h"
#include "mqtt/RecordMessage.h"

namespace quorvant {

// The collector's archive: per station and log one .leq file, ARCHIVE/<station>/<logid>.leq,
// written from the station's own header and record bytes, so every tool reads it as it reads the
// station's file.
//
// Records are appended in index order only. A record already held is dropped; one beyond the
// next index is held in memory (a bounded number per log) until the records before it arrive,
// and the hole is reported. Appends reach the disk at Sync(), in batches; Want() names, per log,
// the first record not yet durable, which is what a station must replay.
//
// Not thread-safe: the owner serialises calls.
class CFleetArchive {
public:
    // Records held per log beyond a hole; later ones are dropped and come again with the replay.
    static constexpr std::size_t kMaxHeldRecords = 4096;

    using NoteSink = std::function<void(const std::string&)>;

    CFleetArchive(std::string directory, NoteSink note);
    ~CFleetArchive();
    CFleetArchive(const CFleetArchive&) = delete;
    CFleetArchive& operator=(const CFleetArchive&) = delete;

    // Creates the folder if needed and re-reads what it holds, so that a restarted collector
    // knows where each log stands. Files it cannot use are reported and left alone.
    bool Open(std::string* why);

    // A log announced by its station: creates its file, or brings the header up to date.
    bool AddLog(const LogMessage& log, std::string* why);

    struct RecordResult {
        enum class Kind { Appended, Duplicate, Held, Refused } kind = Kind::Refused;
        bool holeOpened = false;  // the station should be asked for what is missing
        bool holeFilled = false;  // every held record of the log is now appended
        std::string why;          // of a refusal
    };
    RecordResult AddRecord(const RecordMessage& record);

    // Makes every appended record durable. False when a file could not be synced (reported).
    bool Sync();
    // The same away from the caller's thread: the files with records appended since their last
    // sync, each with the count it holds now; SyncedUpTo() takes a count once its file is synced.
    std::vector<mqtt::ArchiveSyncJob> SyncJobs() const;
    void SyncedUpTo(const mqtt::ArchiveSyncJob& job);
    // Whether records were appended since the last Sync().
    bool HasUnsynced() const;

    // Per log of the station: the first record index that is not durable here.
    WantMessage Want(const std::string& station) const;

    // A log as the dashboard shows it: its durable records and the index spans still missing
    // before records that are held (first and last index of each span, at most kMaxHolesShown).
    static constexpr std::size_t kMaxHolesShown = 16;
    struct LogSummary {
        std::string logId;
        std::uint64_t records = 0;
        std::vector<std::pair<std::uint64_t, std::uint64_t>> holes;
    };
    std::vector<LogSummary> Summaries(const std::string& station) const;
    std::vector<std::string> Stations() const;

    // Whether the log has its file in the archive.
    bool IsArchived(const std::string& station, const std::string& logId) const;
    // Records durable in a log's file, 0 for a log the archive does not know.
    std::uint64_t DurableCount(const std::string& station, const std::string& logId) const;
    std::string LogPath(const std::string& station, const std::string& logId) const;
    // The file of the station's log that started last, empty when it has none.
    std::string NewestLogPath(const std::string& station) const;

    std::uint64_t DuplicatesDropped() const { return m_duplicates; }

    // Writes each file's own record count into its header and closes it.
    bool Close();

private:
    struct Log;
    using Key = std::pair<std::string, std::string>;  // station, log id

    bool ReopenLog(const std::string& station, const std::string& file);
    Log* FindLog(const Key& key);
    RecordResult Append(Log& log, const Key& key, const RecordMessage& record);
    void Hold(Log& log, const Key& key, const RecordMessage& record, RecordResult* result);
    void AppendHeld(Log& log, const Key& key, RecordResult* result);
    bool WriteRecord(Log& log, const std::string& raw);
    std::string Name(const Key& key) const;

    std::string m_directory;
    NoteSink m_note;
    std::map<Key, std::unique_ptr<Log>> m_logs;
    std::uint64_t m_duplicates = 0;
};

}  // namespace quorvant
