/*
 * Turns SIGINT and SIGTERM into a process-wide flag that the running command polls.
 */
#include "cli/StopSignal.h"

#include <atomic>
#include <csignal>

namespace quorvant::cli {

namespace {

std::atomic<bool> g_stopRequested{false};

void RequestStop(int)
{
    g_stopRequested = true;
}

}  // namespace

void CatchStopSignals()
{
    // Cleared before the handlers go in; clearing afterwards could wipe out a signal that had just
    // arrived.
    g_stopRequested = false;
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
}

void ReleaseStopSignals()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

bool StopRequested()
{
    return g_stopRequested;
}

}  // namespace quorvant::cli
