#pragma once

#include <memory>
#include <ostream>

#include "cli/MonitorOptions.h"
#include "remote/CRemoteServer.h"

namespace quorvant::cli {

// Starts the remote view of a headless monitor as --serve asks. Without a token file a token is
// made for this run and the page's full address is printed once, so it can be opened (or turned
// into a QR code). Null, with the reason on `err`, when it cannot start.
std::unique_ptr<remote::CRemoteServer> StartMonitorServe(const MonitorOptions& options,
                                                         const remote::IRemoteSource& source,
                                                         std::ostream& out, std::ostream& err);

}  // namespace quorvant::cli
