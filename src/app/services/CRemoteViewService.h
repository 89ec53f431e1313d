#pragma once

#include <QString>

#include <memory>

#include "remote/CEngineRemoteSource.h"
#include "remote/CRemoteServer.h"
#include "settings/RemoteViewSettings.h"

class QWidget;

namespace quorvant {

class CLiveLog;
class CMonitorEngine;
class IMessageSink;

// The desktop program's remote view: the web server on the main view's engine, run as the
// user's remote-view settings say, with its access token in the keyring. The main view owns it,
// attaches it to each engine it builds and opens its settings dialog.
class CRemoteViewService {
public:
    explicit CRemoteViewService(IMessageSink& messages);
    ~CRemoteViewService();

    // Before the engine it reads goes away.
    void Detach();
    // Serves `engine` from now on; starts the server when the settings have it enabled.
    // `alarms` tells the limit profile's raised rules.
    void Attach(const CMonitorEngine& engine, const CLiveLog& log,
                remote::AlarmStandings alarms = {});
    // "Remote View…": edits the settings and the token, then applies them.
    void RunDialog(QWidget* parent);

    bool Running() const { return server_ && server_->Running(); }
    QString PageUrl() const { return Running() ? server_->PageUrl() : QString(); }

private:
    void Apply();
    // The token of the keyring; a new one (kept there) when there is none yet.
    QString StoredToken();
    void KeepToken(const QString& token);

    IMessageSink& messages_;
    RemoteViewSettings settings_;
    QString token_;
    std::unique_ptr<remote::CEngineRemoteSource> source_;
    std::unique_ptr<remote::CRemoteServer> server_;
};

}  // namespace quorvant
