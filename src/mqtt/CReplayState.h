#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvant::mqtt {

// What a station knows the broker has: per log file, how many of its first records the broker
// acknowledged without a gap. Kept in a small file, replaced atomically, so that after a restart
// the station publishes from there. The file may only ever claim less than the broker has
// (records published twice are dropped by the collector), never more.
class CReplayState {
public:
    struct Log {
        std::string logId;
        std::string path;         // the .leq file
        std::uint64_t acked = 0;  // records 0 .. acked-1 were acknowledged
    };

    // Logs kept in the file; older ones fall out first.
    static constexpr std::size_t kMaxLogs = 64;

    explicit CReplayState(std::string file) : m_file(std::move(file)) {}

    // Reads the file. A missing file is an empty state; a damaged one is too, and `why` says so
    // (false) so the user hears of it; it is replaced at the next save.
    bool Load(std::string* why);
    // Writes the whole state through a temporary file beside it.
    bool Save(std::string* why) const;

    // The log of `path`, added (with nothing acknowledged) when new.
    Log& Track(const std::string& logId, const std::string& path);
    Log* FindById(const std::string& logId);
    void Forget(const std::string& logId);
    const std::vector<Log>& Logs() const { return m_logs; }
    const std::string& File() const { return m_file; }

private:
    std::string m_file;
    std::vector<Log> m_logs;  // oldest first
};

}  // namespace quorvant::mqtt
