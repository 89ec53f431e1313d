/*
 * Turns the --serve options into a server's settings and prints where its page is. StartServe, the
 * template in the header, calls TakeServeOptions before it starts the server and PrintPageUrl
 * after, once the page's address is known; StartMonitorServe is that template for the remote view.
 */
#include "cli/MonitorServe.h"

#include "remote/AccessToken.h"

namespace quorvant::cli {

bool TakeServeOptions(const ServeOptions& options, remote::RemoteOptions& serve, std::ostream& err)
{
    serve.address = QHostAddress(QString::fromStdString(options.address));
    serve.port = options.port;
    serve.certificateFile = QString::fromStdString(options.certificate);
    serve.keyFile = QString::fromStdString(options.key);
    // A made token is new in each run, so an address kept from an earlier run does not carry it.
    if (options.tokenFile.empty()) {
        serve.token = remote::NewAccessToken();
        return true;
    }
    QString error;
    if (!remote::ReadTokenFile(QString::fromStdString(options.tokenFile), serve.token, error)) {
        err << "quorvant-cli: " << error.toStdString() << std::endl;
        return false;
    }
    return true;
}

void PrintPageUrl(const ServeOptions& options, const char* what, const QString& pageUrl,
                  std::ostream& out)
{
    QString url = pageUrl;
    if (!options.tokenFile.empty()) {
        // PAGE?QUERY becomes PAGE; without a question mark indexOf gives -1 and left() then
        // returns the whole text.
        url = url.left(url.indexOf(QLatin1Char('?')));  // the user holds the token already
    }
    out << what << " at " << url.toStdString() << std::endl;
}

std::unique_ptr<remote::CRemoteServer> StartMonitorServe(const ServeOptions& options,
                                                         const remote::IRemoteSource& source,
                                                         std::ostream& out, std::ostream& err)
{
    return StartServe<remote::CRemoteServer>(options, source, "remote view", out, err);
}

}  // namespace quorvant::cli
