#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cli/AlarmOptions.h"
#include "cli/MailOptions.h"
#include "cli/MqttOptions.h"
#include "cli/ServeOptions.h"

namespace quorvant {

// quorvant-cli monitor --device HOST[:PORT] [--community WORD] --out FILE.leq [--rate MS]
//   [--interval 1|10] [--duration SECONDS] [--event TEXT] [--place TEXT]
//   [--guideline generic|british|british-industrial|sp-info] [--period SECONDS]
//   [--restart-hours H] [--weather] [--quiet] [--seal-key FILE]
//   [--serve ADDR:PORT [--serve-token-file PATH] [--serve-cert PATH --serve-key PATH]]
//   [the e-mail options of MailOptions.h] [the alarm options of AlarmOptions.h]
//   [the MQTT options of MqttOptions.h]
struct MonitorOptions {
    std::uint32_t address = 0;  // IPv4, most significant byte first
    std::uint16_t port = 161;
    std::string community = "private";
    std::string output;
    std::uint32_t rateMs = 250;
    double interval = 10.0;
    std::uint32_t durationSeconds = 0;  // 0: until SIGINT or SIGTERM
    std::string event;
    std::string place;
    std::int32_t guideline = 0;
    std::uint32_t periodSeconds = 900;
    std::uint32_t restartHours = 0;  // 0: the default restart interval
    bool weather = false;
    bool quiet = false;
    std::string sealKey;  // the station's secret signing key; empty: the logs are not sealed
    MailOptions mail;
    AlarmOptions alarms;
    MqttOptions mqtt;
    ServeOptions serve;  // the remote view, when --serve is given
};

inline constexpr int kMonitorOk = 0;
inline constexpr int kMonitorUsage = 1;
inline constexpr int kMonitorNoDevice = 3;
inline constexpr int kMonitorLogFailed = 4;
inline constexpr int kMonitorServeFailed = 5;

// One option of the command line (or of a --config file) applied to `options`: a flag (false:
// no such flag), or an option with its value (false with the reason in `error`).
bool ApplyMonitorFlag(const std::string& name, MonitorOptions& options);
bool IsMonitorValueOption(const std::string& name);
bool ApplyMonitorValue(const std::string& name, const std::string& text, MonitorOptions& options,
                       std::string& error);

// False with a one-line reason in `error`. "--config FILE" reads options from FILE first.
bool ParseMonitorOptions(const std::vector<std::string>& arguments, MonitorOptions& options,
                         std::string& error);

}  // namespace quorvant
