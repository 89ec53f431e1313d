#pragma once

namespace quorvant::cli {

// SIGINT and SIGTERM ask a long-running command to end cleanly; it looks at StopRequested()
// from its event loop, since almost nothing may be done inside a signal handler.
void CatchStopSignals();
// The default actions again, once the command is ending anyway.
void ReleaseStopSignals();
bool StopRequested();

}  // namespace quorvant::cli
