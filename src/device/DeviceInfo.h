#pragma once

#include <string>

namespace quorvant {

// What the device tells about itself, read in one walk of its tree. Texts keep at most the
// capacities given beside them (the device setup and calibration dialogs show them as they are).
struct DeviceInfo {
    std::string systemDescription;     // 255
    std::string objectIdentifier;      // 127, dotted, no leading dot
    std::string name;                  // 255
    std::string location;              // 255
    std::string serialNumber;          // 127, decimal
    std::string firmwareVersion;       // 127
    std::string dspFirmwareVersion;    // 127
    std::string hardwareVersion;       // 127
    std::string micModel;              // 127, decimal
    std::string micSerial;             // 127
    std::string micCalibrationDate;    // 127
    std::string fieldCalibrationDate;  // 127
    double micSensitivity = 0.0;       // mV/Pa
    int micClass = 0;
    int micCalibrationPeriod = 0;
    bool octaveDataAvailable = false;
    bool octaveDataAvailableCopy = false;
    bool weatherSensorsPresent = false;
    std::string weighting;        // 31: "dBA", "dBC", "dBZ" or "Unknown"
    std::string temperatureUnit;  // always "Celsius"
};

// The device's microphone as the settings and the microphone database name it:
// "Norvex m<model> s<serial>".
inline std::string MicrophoneName(const DeviceInfo& info)
{
    return "Norvex m" + info.micModel + " s" + info.micSerial;
}

}  // namespace quorvant
