#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>

#include <memory>
#include <string>

#include "app/services/CStatusBarLine.h"
#include "mqtt/CStationFeed.h"
#include "remote/CEngineRemoteSource.h"
#include "settings/MqttSettings.h"

class QWidget;

namespace quorvant {

class CLiveLog;
class CMonitorEngine;
class IMessageSink;

// The desktop program's publishing to an MQTT broker: while the user's settings have it on, a
// station feed on the main view's engine publishes every record of the live log, the live
// reading, the status with the limit profile's alarms and the station's availability, as
// `monitor --mqtt` does. The broker's state shows in the status bar; the password lives in the
// keyring. The main view owns it, attaches it to each engine it builds and opens its dialog.
class CMqttService {
public:
    CMqttService(QWidget* view, IMessageSink& messages);
    ~CMqttService();
    CMqttService(const CMqttService&) = delete;
    CMqttService& operator=(const CMqttService&) = delete;

    // Publishes from `engine` and `log` from now on, when the settings have it on. `alarms`
    // tells the limit profile's raised rules.
    void Attach(const CMonitorEngine& engine, const CLiveLog& log,
                remote::AlarmStandings alarms = {});
    // Before the engine it reads goes away: what the broker has not acknowledged yet waits in
    // the log for the next start.
    void Detach();
    // "MQTT…": edits the settings and the password, then applies them.
    void RunDialog(QWidget* parent);
    // Keeps the settings and the password (in the keyring) and publishes as they say.
    void Apply(const MqttSettings& settings, const QString& password);

    const MqttSettings& Settings() const { return m_settings; }
    bool Publishing() const { return m_feed != nullptr; }
    mqtt::CStationPublisher::Counters Counters() const;
    QString StatusText() const { return m_line.Text(); }

private:
    void Start();
    void Stop();
    void ShowStatus();
    void TakeNote(const std::string& note);
    // The password of the keyring, read once; empty without a login.
    QString StoredPassword();

    IMessageSink& m_messages;
    MqttSettings m_settings;
    QString m_password;
    bool m_passwordRead = false;
    CStatusBarLine m_line;
    QTimer m_statusTimer;
    QStringList m_notes;  // the last few lines of the publisher, for the tooltip
    QString m_startProblem;
    const CMonitorEngine* m_engine = nullptr;
    std::unique_ptr<remote::CEngineRemoteSource> m_source;
    std::unique_ptr<mqtt::CStationFeed> m_feed;
};

}  // namespace quorvant
