#include "cli/MonitorServe.h"

#include "remote/AccessToken.h"

namespace quorvant::cli {

std::unique_ptr<remote::CRemoteServer> StartMonitorServe(const MonitorOptions& options,
                                                         const remote::IRemoteSource& source,
                                                         std::ostream& out, std::ostream& err)
{
    remote::RemoteOptions serve;
    serve.address = QHostAddress(QString::fromStdString(options.serveAddress));
    serve.port = options.servePort;
    serve.certificateFile = QString::fromStdString(options.serveCertificate);
    serve.keyFile = QString::fromStdString(options.serveKey);
    QString error;
    const bool tokenFromFile = !options.serveTokenFile.empty();
    if (tokenFromFile) {
        if (!remote::ReadTokenFile(QString::fromStdString(options.serveTokenFile), serve.token,
                                   error)) {
            err << "quorvant-cli: " << error.toStdString() << std::endl;
            return nullptr;
        }
    } else {
        serve.token = remote::NewAccessToken();
    }
    auto server = std::make_unique<remote::CRemoteServer>(source);
    server->SetNoticeSink([&err](const QString& line) {
        err << "quorvant-cli: " << line.toStdString() << std::endl;
    });
    if (!server->Start(serve, error)) {
        err << "quorvant-cli: remote view: " << error.toStdString() << std::endl;
        return nullptr;
    }
    QString url = server->PageUrl();
    if (tokenFromFile) {
        url = url.left(url.indexOf(QLatin1Char('?')));  // the user holds the token already
    }
    out << "remote view at " << url.toStdString() << std::endl;
    return server;
}

}  // namespace quorvant::cli
