#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quorvant::mqtt {

// One archive file to make durable up to `count` records.
struct ArchiveSyncJob {
    std::string station;
    std::string logId;
    std::string path;
    std::uint64_t count = 0;
    bool synced = false;  // the outcome, once done
};

// Makes archive files durable on a thread of its own, one round of files at a time, so that a
// slow disk holds up only the syncs and never the records appended meanwhile (their bytes are
// in the files already; a sync through another descriptor of the same file covers them).
class CArchiveSyncer {
public:
    // Called on the syncer's thread with each round's jobs, their outcomes set.
    using DoneHandler = std::function<void(std::vector<ArchiveSyncJob>)>;

    explicit CArchiveSyncer(DoneHandler done);
    ~CArchiveSyncer();
    CArchiveSyncer(const CArchiveSyncer&) = delete;
    CArchiveSyncer& operator=(const CArchiveSyncer&) = delete;

    void Start();
    // Hands over a round; the previous one must have been reported done.
    void Sync(std::vector<ArchiveSyncJob> jobs);
    // Finishes the round in hand and ends the thread.
    void Stop();

private:
    void Run();

    DoneHandler m_done;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<ArchiveSyncJob> m_jobs;
    bool m_stop = false;
};

}  // namespace quorvant::mqtt
