/*
 * Runs the web server on a source made from the attached engine. Attach builds the source and, if
 * the settings are enabled, calls Apply, which always drops the old server and then starts one
 * from the current settings. The dialog ends in the same Apply, so a change takes effect at once.
 * The token is loaded on first need and then kept in token_.
 */
#include "app/services/CRemoteViewService.h"

#include "app/dialogs/CRemoteViewDlg.h"
#include "core/IMessageSink.h"
#include "remote/AccessToken.h"
#include "settings/CSecretStore.h"

namespace quorvant {

namespace {

constexpr const char* kNoKeyring =
    "No keyring answered: the remote view's access token holds for this session only.";

}  // namespace

CRemoteViewService::CRemoteViewService(IMessageSink& messages)
    : messages_(messages), settings_(LoadRemoteViewSettings())
{
}

CRemoteViewService::~CRemoteViewService()
{
    Detach();
}

void CRemoteViewService::Detach()
{
    // The server was built on a reference to the source, so it must go first.
    server_.reset();
    source_.reset();
}

void CRemoteViewService::Attach(const CMonitorEngine& engine, const CLiveLog& log,
                                remote::AlarmStandings alarms)
{
    Detach();
    source_ = std::make_unique<remote::CEngineRemoteSource>(engine, log, std::move(alarms));
    if (settings_.enabled) {
        Apply();
    }
}

void CRemoteViewService::RunDialog(QWidget* parent)
{
    CRemoteViewDlg dialog(settings_, StoredToken(), parent);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    settings_ = dialog.Settings();
    // A failed save is only reported; the new settings still apply to this session.
    if (!SaveRemoteViewSettings(settings_)) {
        messages_.ShowError("The remote view settings could not be saved.");
    }
    if (dialog.Token() != token_) {
        KeepToken(dialog.Token());
    }
    Apply();
}

void CRemoteViewService::Apply()
{
    // The old server goes before the new one starts, since both may want the same port. With the
    // settings disabled, this is also what turns it off.
    server_.reset();
    if (!settings_.enabled || !source_) {
        return;
    }
    remote::RemoteOptions options;
    options.address = QHostAddress(settings_.address);
    options.port = static_cast<quint16>(settings_.port);
    options.token = StoredToken();
    options.certificateFile = settings_.certificateFile;
    options.keyFile = settings_.keyFile;
    server_ = std::make_unique<remote::CRemoteServer>(*source_);
    QString error;
    if (options.address.isNull()) {
        error = QStringLiteral("\"%1\" is no IP address").arg(settings_.address);
    }
    // For a bad address the error is already set, and the || skips Start.
    if (!error.isEmpty() || !server_->Start(options, error)) {
        server_.reset();
        messages_.ShowError("The remote view could not start:\n" + error.toStdString());
    }
}

QString CRemoteViewService::StoredToken()
{
    if (!token_.isEmpty()) {
        return token_;
    }
    CSecretStore secrets;
    QString token;
    // A stored token that is not usable is treated like a missing one: a new token replaces it.
    if (secrets.Read(kRemoteViewTokenName, token) && remote::IsUsableToken(token)) {
        token_ = token;
    } else {
        KeepToken(remote::NewAccessToken());
    }
    return token_;
}

void CRemoteViewService::KeepToken(const QString& token)
{
    // Set before the write, so the token serves this session even if the keyring refuses it.
    token_ = token;
    CSecretStore secrets;
    if (!secrets.Write(kRemoteViewTokenName, token)) {
        messages_.ShowError(kNoKeyring);
    }
}

}  // namespace quorvant
