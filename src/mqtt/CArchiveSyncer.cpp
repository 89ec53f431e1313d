/*
 * Flushes files to disk on a worker thread, so that the caller of Sync does not wait for the disk.
 * Sync leaves a batch under the mutex and wakes Run, which syncs it and hands it to the done
 * handler on the worker thread, each job marked with its outcome.
 */
#include "mqtt/CArchiveSyncer.h"

#include <fcntl.h>
#include <unistd.h>

namespace quorvant::mqtt {

namespace {

bool SyncFile(const std::string& path)
{
    // Read access is enough, as fdatasync flushes the file's data whichever descriptor wrote it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fdatasync(fd) == 0;
    ::close(fd);
    return synced;
}

}  // namespace

CArchiveSyncer::CArchiveSyncer(DoneHandler done) : m_done(std::move(done)) {}

CArchiveSyncer::~CArchiveSyncer()
{
    Stop();
}

void CArchiveSyncer::Start()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = false;
    }
    m_thread = std::thread([this] { Run(); });
}

void CArchiveSyncer::Sync(std::vector<ArchiveSyncJob> jobs)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs = std::move(jobs);
    }
    m_wake.notify_one();
}

void CArchiveSyncer::Stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    // Makes a repeated Stop harmless, such as the destructor's after an explicit one.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void CArchiveSyncer::Run()
{
    for (;;) {
        std::vector<ArchiveSyncJob> jobs;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            // Jobs still waiting at a stop are synced first; the thread ends once none are left.
            if (m_jobs.empty()) {
                return;
            }
            jobs.swap(m_jobs);
        }
        for (ArchiveSyncJob& job : jobs) {
            job.synced = SyncFile(job.path);
        }
        m_done(std::move(jobs));
    }
}

}  // namespace quorvant::mqtt
