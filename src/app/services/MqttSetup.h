#pragma once

#include <QString>

#include "mqtt/CMqttClient.h"
#include "mqtt/CStationPublisher.h"
#include "settings/MqttSettings.h"

namespace quorvant {

// What is wrong with the settings for publishing: the field at fault and the problem in words
// for the user; an empty text when they can be used. Turned off, only what is filled in is
// checked.
struct MqttSettingsProblem {
    enum class Field { None, Host, Port, User, Prefix, Station };
    Field field = Field::None;
    QString text;
};
MqttSettingsProblem CheckMqttSettings(const MqttSettings& settings);

// The broker connection and the publisher's names of valid settings. The replay state of a
// station is kept in the user's data folder, one file per station.
mqtt::MqttConnection MqttConnectionOf(const MqttSettings& settings, const QString& password);
mqtt::StationPublisherOptions MqttPublisherOptionsOf(const MqttSettings& settings);

// "HOST:PORT", as the status bar names the broker.
QString MqttBrokerName(const MqttSettings& settings);

}  // namespace quorvant
