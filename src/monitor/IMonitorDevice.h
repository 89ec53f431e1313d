#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "device/CKestrelLevelPoll.h"
#include "device/DeviceInfo.h"

namespace quorvant {

class CDeviceTurns;
class IExchangeGuard;

// The device as the acquisition cycle uses it. The level poll is asynchronous so that a slow or
// silent device never holds up the user-interface thread; everything else is a short
// request-and-answer exchange.
class IMonitorDevice {
public:
    using PollDone = std::function<void(const LevelPollResult&)>;

    virtual ~IMonitorDevice() = default;

    // `address` is IPv4, most significant byte first.
    virtual bool Open(std::uint32_t address) = 0;
    // Opens the session to a device another client of this program has just found answering as
    // a supported Kestrel, without asking it again: no exchange, so it never waits.
    virtual bool OpenKnownDevice(std::uint32_t address) { return Open(address); }
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    // False when there is no session or no further poll may start yet; `done` is then never
    // called. Over a slow link several polls may be on their way at once; each reports once.
    virtual bool StartPoll(bool useTenSecondLogger, std::optional<OctaveGroups> bands,
                           PollDone done) = 0;
    // True while no further poll may start (the tick is then skipped).
    virtual bool PollPending() const = 0;

    // 1 A, 2 C, 3 Z; -1 when the refresh failed; 0 without a session.
    virtual int ReadWeighting(bool refresh) = 0;
    virtual bool WriteWeighting(int deviceCode) = 0;
    virtual bool ResetMeasurements(bool withFrequencyData) = 0;

    // -255.0 when not available.
    virtual double ReadTemperature() = 0;
    virtual double ReadHumidity() = 0;
    virtual double ReadWindSpeed() = 0;
    virtual double ReadWindDirection() = 0;

    virtual bool ReadDeviceInfo(DeviceInfo& info) = 0;
    virtual bool ReadFieldCalibrationValue(double& offsetDb) = 0;
    virtual bool ReadMicCalibrationDate(std::time_t& date) = 0;
    virtual bool ReadFieldCalibrationDate(std::time_t& date) = 0;
    virtual bool ReadInputGain(double& gainDb) = 0;
    // Known after a successful ReadDeviceInfo.
    virtual double EffectiveSensitivity() const = 0;
    virtual bool OctaveDataAvailable() const = 0;
    // "Norvex <model> <serial>" as the device names itself, for the log information.
    virtual std::string Description() const = 0;

    // For a client working beside the main one: consulted around each of its requests.
    virtual void SetExchangeGuard(IExchangeGuard*) {}
    // Where the client's own error texts (failed session, old firmware) go; called on the
    // client's thread.
    virtual void SetErrorReporter(std::function<void(const std::string&)>) {}
    // The level poll takes turns with a background client of the same device.
    virtual void ShareTurns(CDeviceTurns*) {}
};

// Makes a device client with a session of its own (device record refresh after calibration or
// setup uses one beside the main client).
using MonitorDeviceFactory = std::function<std::unique_ptr<IMonitorDevice>()>;

}  // namespace quorvant
