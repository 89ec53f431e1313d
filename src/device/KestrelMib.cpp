/*
 * Holds the constant table that ties a row number to an object's OID, value type and name, and
 * looks up a row from an OID text. The table is built at compile time and is not changed at run
 * time, so it can be read without locking. KestrelObjects gives out the whole table by reference,
 * and FindKestrelRow goes the other way, from text to row number.
 */
#include "device/KestrelMib.h"

namespace quorvant {

namespace {

constexpr AsnType kInt = AsnType::Integer;
constexpr AsnType kStr = AsnType::OctetString;
constexpr AsnType kOid = AsnType::ObjectIdentifier;

// A row's position is its number, so inserting or moving a line renumbers the rows after it. Each
// OID is written with a leading dot and ends in .0, the instance of a scalar object. More lines
// than kKestrelObjectCount do not compile, but fewer do, leaving empty rows at the end.
constexpr std::array<MibObjectSpec, kKestrelObjectCount> kObjects{{
    {".1.3.6.1.2.1.1.1.0", kStr, "system.sysDescr.0"},
    {".1.3.6.1.2.1.1.2.0", kOid, "system.sysObjectID.0"},
    {".1.3.6.1.2.1.1.5.0", kStr, "system.sysName.0"},
    {".1.3.6.1.2.1.1.6.0", kStr, "system.sysLocation.0"},
    {".1.3.6.1.4.1.41873.1.1.1.1.0", kInt, "kx7Stats.splFast.0"},
    {".1.3.6.1.4.1.41873.1.1.1.3.0", kInt, "kx7Stats.splSlow.0"},
    {".1.3.6.1.4.1.41873.1.1.1.20.0", kInt, "kx7Stats.overloadFlags.0"},
    {".1.3.6.1.4.1.41873.1.1.1.24.0", kStr, "kx7SplData.tenSecLogger.0"},
    {".1.3.6.1.4.1.41873.1.1.1.29.0", kStr, "kx7SplData.oneSecLogger.0"},
    {".1.3.6.1.4.1.41873.1.1.2.3.0", kInt, "kx7Config.resetMeasurements.0"},
    {".1.3.6.1.4.1.41873.1.1.2.1.0", kInt, "kx7Config.frequencyWeighting.0"},
    {".1.3.6.1.4.1.41873.1.1.3.2.0", kInt, "kx7sys.serialNum.0"},
    {".1.3.6.1.4.1.41873.1.1.3.3.0", kStr, "kx7sys.firmwareVersion.0"},
    {".1.3.6.1.4.1.41873.1.1.3.4.0", kStr, "kx7Sys.systemHardwareVersion.0"},
    {".1.3.6.1.4.1.41873.1.1.3.5.0", kStr, "kx7sys.dspFirmwareVersion.0"},
    {".1.3.6.1.4.1.41873.1.1.5.1.0", kInt, "kx7SensorBus.kx7Temp.0"},
    {".1.3.6.1.4.1.41873.1.1.5.3.0", kInt, "kx7SensorBus.kx7RelativeHumidity.0"},
    {".1.3.6.1.4.1.41873.1.1.5.4.0", kInt, "kx7SensorBus.windSpeed.0"},
    {".1.3.6.1.4.1.41873.1.1.5.5.0", kInt, "kx7SensorBus.windDirection.0"},
    {".1.3.6.1.4.1.41873.1.1.4.7.0", kInt, "kx7sys.micModelNum.0"},
    {".1.3.6.1.4.1.41873.1.1.4.8.0", kStr, "kx7sys.micSerialNum.0"},
    {".1.3.6.1.4.1.41873.1.1.4.2.0", kInt, "kx7Mic.micClass .0"},
    {".1.3.6.1.4.1.41873.1.1.4.4.0", kInt, "kx7Mic.micSensitivity .0"},
    {".1.3.6.1.4.1.41873.1.1.4.13.0", kInt, "kx7Mic.kx7InputGain.0"},
    {".1.3.6.1.4.1.41873.1.1.4.10.0", kInt, "kx7Mic.micCalibrationPeriod.0"},
    {".1.3.6.1.4.1.41873.1.1.4.9.0", kStr, "kx7Mic.micCalibrationDate.0"},
    {".1.3.6.1.4.1.41873.1.1.4.11.0", kStr, "kx7Config.fieldCalibrationDate.0"},
    {".1.3.6.1.4.1.41873.1.1.4.12.0", kInt, "kx7Config.fieldCalibrationValue.0"},
    {".1.3.6.1.4.1.41873.1.1.6.15.0", kInt, "kx7FreqData.freqDataAvailable.0"},
    {".1.3.6.1.4.1.41873.1.1.6.1.0", kStr, "kx7FreqData.thirdOctaveFasts.0"},
    {".1.3.6.1.4.1.41873.1.1.6.2.0", kStr, "kx7FreqData.thirdOctaveFastMaxs.0"},
    {".1.3.6.1.4.1.41873.1.1.6.3.0", kStr, "kx7FreqData.thirdOctaveSlows.0"},
    {".1.3.6.1.4.1.41873.1.1.6.4.0", kStr, "kx7FreqData.thirdOctaveSlowMaxs.0"},
    {".1.3.6.1.4.1.41873.1.1.6.5.0", kStr, "kx7FreqData.thirdOctaveLeqs.0"},
    {".1.3.6.1.4.1.41873.1.1.6.6.0", kStr, "kx7FreqData.fullOctaveFasts.0"},
    {".1.3.6.1.4.1.41873.1.1.6.7.0", kStr, "kx7FreqData.fullOctaveFastMaxs.0"},
    {".1.3.6.1.4.1.41873.1.1.6.8.0", kStr, "kx7FreqData.fullOctaveSlows.0"},
    {".1.3.6.1.4.1.41873.1.1.6.9.0", kStr, "kx7FreqData.fullOctaveSlowMaxs.0"},
    {".1.3.6.1.4.1.41873.1.1.6.10.0", kStr, "kx7FreqData.fullOctaveLeqs.0"},
}};

}  // namespace

const std::array<MibObjectSpec, kKestrelObjectCount>& KestrelObjects()
{
    return kObjects;
}

int FindKestrelRow(std::string_view oidText)
{
    // The rows are not in OID order (the one ending in 2.3.0 stands before 2.1.0), so a binary
    // search would not work.
    for (std::size_t row = 0; row < kObjects.size(); ++row) {
        // The whole text must match: .1.3.6.1.2.1.1.5.0 gives row 2, the same text without its
        // leading dot gives -1.
        if (kObjects[row].oidText == oidText) {
            return static_cast<int>(row);
        }
    }
    // Callers must test for this before indexing with the result, as the array's operator[] does
    // no range check.
    return -1;
}

}  // namespace quorvant
