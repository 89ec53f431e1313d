#pragma once

#include <memory>
#include <ostream>

#include "cli/ServeOptions.h"
#include "remote/CRemoteServer.h"

namespace quorvant::cli {

// How a command's server listens as --serve asks, the token read from its file; without a
// token file a token is made for this run. False with the reason on `err`.
bool TakeServeOptions(const ServeOptions& options, remote::RemoteOptions& serve, std::ostream& err);
// Prints where the page is: with the token only when it was made for this run, so that the
// address printed once can be opened (or turned into a QR code).
void PrintPageUrl(const ServeOptions& options, const char* what, const QString& pageUrl,
                  std::ostream& out);

// Starts a server of the program (`what` names it in messages) as --serve asks. Null, with the
// reason on `err`, when it cannot start.
template <class Server, class Source>
std::unique_ptr<Server> StartServe(const ServeOptions& options, const Source& source,
                                   const char* what, std::ostream& out, std::ostream& err)
{
    remote::RemoteOptions serve;
    if (!TakeServeOptions(options, serve, err)) {
        return nullptr;
    }
    auto server = std::make_unique<Server>(source);
    server->SetNoticeSink([&err](const QString& line) {
        err << "quorvant-cli: " << line.toStdString() << std::endl;
    });
    QString error;
    if (!server->Start(serve, error)) {
        err << "quorvant-cli: " << what << ": " << error.toStdString() << std::endl;
        return nullptr;
    }
    PrintPageUrl(options, what, server->PageUrl(), out);
    return server;
}

// Starts the remote view of a headless monitor as --serve asks.
std::unique_ptr<remote::CRemoteServer> StartMonitorServe(const ServeOptions& options,
                                                         const remote::IRemoteSource& source,
                                                         std::ostream& out, std::ostream& err);

}  // namespace quorvant::cli
