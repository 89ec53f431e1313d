#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "device/CSnmpSession.h"
#include "device/DeviceInfo.h"
#include "device/DeviceLinkSettings.h"
#include "device/LevelReading.h"
#include "device/MibObject.h"
#include "device/OctaveBandSet.h"

namespace quorvant {

// The client of one Kestrel sound-level device: one SNMP v1 session to its agent, the table of
// the objects the system knows, and the conversions of their values into engineering units.
// Not internally locked; each owner (main view, setup and calibration dialogs) has its own.
class CNorvexKestrel {
public:
    // Receives the error texts the client shows itself (failed session, old firmware).
    using ErrorReporter = std::function<void(const std::string&)>;

    explicit CNorvexKestrel(DeviceLinkSettings link = {});
    ~CNorvexKestrel();
    CNorvexKestrel(const CNorvexKestrel&) = delete;
    CNorvexKestrel& operator=(const CNorvexKestrel&) = delete;

    void SetErrorReporter(ErrorReporter reporter) { reportError_ = std::move(reporter); }
    // Told right before the session closes, so asynchronous work on it can let go first.
    void SetCloseObserver(std::function<void()> observer) { closeObserver_ = std::move(observer); }
    // Consulted around every synchronous request (see CSnmpSession).
    void SetExchangeGuard(IExchangeGuard* guard) { session_.SetExchangeGuard(guard); }

    // `address` is IPv4, most significant byte first.
    bool Open(std::uint32_t address, int timeoutMs, int retries, bool quiet);
    // The session alone, without the identity and firmware check (no exchange), for a device
    // another client has just checked.
    bool OpenUnchecked(std::uint32_t address, int timeoutMs, int retries);
    void Close();
    bool IsOpen() const { return session_.IsOpen(); }

    bool ReadLevels(bool useTenSecondLogger, LevelReading& reading);
    bool ReadOctaveBands(OctaveBandSet& bands, bool fast, bool slow, bool leq);
    // 1 A, 2 C, 3 Z; -1 when the refresh failed; 0 without a session.
    int ReadWeighting(bool refresh);
    bool WriteWeighting(int code);
    bool ResetMeasurements(bool withFrequencyData);

    // -255.0 when there is no session or the read fails.
    double ReadTemperature();
    double ReadHumidity();
    double ReadWindSpeed();
    double ReadWindDirection();
    bool HasWeatherSensors();

    bool ReadDeviceInfo(DeviceInfo& info);
    bool ReadMicCalibrationDate(std::time_t& date);
    bool ReadFieldCalibrationDate(std::time_t& date);
    bool ReadFieldCalibrationValue(double& offsetDb);
    bool WriteFieldCalibrationValue(double offsetDb);
    bool ReadInputGain(double& gainDb);
    bool WriteIdentity(const std::string& name, const std::string& location);

    const std::string& Description() const { return description_; }
    double EffectiveSensitivity() const { return effectiveSensitivity_; }
    bool OctaveDataAvailable() const { return octaveDataAvailable_; }
    double FirmwareVersion() const { return firmwareVersion_; }
    const MibObject& Object(int row) const { return objects_[row]; }

private:
    friend class CKestrelLevelPoll;

    CSnmpSession& Session() { return session_; }
    bool ResolveOid(int row, OidComponents& name);
    bool GetObject(int row);
    bool GetObjectRetried(int row);
    // The rows in one request while the agent takes several at a time, else one request each;
    // each request retried once.
    bool GetObjectsRetried(const std::vector<int>& rows);
    bool GetObjectsTogether(const std::vector<int>& rows);
    bool ResolveOids(const std::vector<int>& rows, std::vector<OidComponents>& names);
    // Stores an answer to a request for `rows` (asked as `names`); false unless every binding
    // is the object asked for in its type. An agent that refuses a request of several objects
    // is asked for one at a time for the rest of the session.
    bool StoreAnswers(const std::vector<int>& rows, const std::vector<OidComponents>& names,
                      const SnmpAnswer& answer);
    bool StoreBinding(int row, const OidComponents& asked, const SnmpBinding& binding);
    bool OneObjectPerRequest() const { return oneObjectPerRequest_; }
    bool SetObject(int row, const SnmpSetValue& value);
    bool DecodeLevels(bool useTenSecondLogger, LevelReading& reading) const;
    bool DecodeOctaveBands(bool fast, bool slow, bool leq, OctaveBandSet& bands) const;
    bool CheckIdentityAndFirmware();
    double ReadWeatherValue(int row, double scale);
    bool ReadDate(int row, bool withTime, std::time_t& date);
    bool WalkTree();
    void StoreWalkedValue(const SnmpBinding& binding);
    void FillDeviceInfo(DeviceInfo& info);
    void ReportError(const std::string& text) const;

    DeviceLinkSettings link_;
    CSnmpSession session_;
    std::array<MibObject, kKestrelObjectCount> objects_{};
    std::string description_;
    double effectiveSensitivity_ = 0.0;
    bool octaveDataAvailable_ = false;
    double firmwareVersion_ = 0.0;
    bool oneObjectPerRequest_ = false;  // for this session
    ErrorReporter reportError_;
    std::function<void()> closeObserver_;
};

}  // namespace quorvant
