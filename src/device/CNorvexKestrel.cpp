/*
 * Talks to the device over one SNMP session and keeps the values it answers in a table of rows,
 * objects_. A read asks for its rows with a GET, StoreAnswers checks and files the answer, and a
 * decoder turns the stored bytes into levels, dates or texts; ReadDeviceInfo fills the table by
 * walking the object tree instead. Open or OpenUnchecked must succeed before any of this, and
 * Close empties the table. Requests block, and session and rows are shared without a lock, so
 * calls belong on one thread.
 */
#include "device/CNorvexKestrel.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include "device/KestrelDecoding.h"
#include "device/ParseDeviceDate.h"
#include "device/ReadingRows.h"

namespace quorvant {

namespace {

// SNMP version 1 answers a GETNEXT past the last object with this status, so the walk takes it as
// its normal end.
constexpr long kSnmpNoSuchName = 2;
constexpr std::string_view kWalkRoot = ".1.3.6.1";
// Far more steps than the device has objects; a walk that never ends is a broken agent.
constexpr int kMaxWalkSteps = 10000;

void YieldProcessor(int times)
{
    for (int i = 0; i < times; ++i) {
        std::this_thread::yield();
    }
}

// The highest byte of the address is printed first, so the number must be in host order. The
// longest text, with its final zero, takes 26 of the 48 bytes.
std::string AgentAddress(std::uint32_t address, std::uint16_t port)
{
    char text[48];
    std::snprintf(text, sizeof text, "udp:%u.%u.%u.%u:%u", address >> 24 & 0xFF,
                  address >> 16 & 0xFF, address >> 8 & 0xFF, address & 0xFF, port);
    return text;
}

std::string Capped(std::string_view text, std::size_t capacity)
{
    return std::string(text.substr(0, capacity));
}

}  // namespace

CNorvexKestrel::CNorvexKestrel(DeviceLinkSettings link) : link_(std::move(link))
{
    // Rows and definitions are matched by position, so the kRow constants index both tables. This
    // is the one place that sets the pointers: clearing a row must leave its definition alone.
    for (std::size_t row = 0; row < objects_.size(); ++row) {
        objects_[row].definition = &KestrelObjects()[row];
    }
}

CNorvexKestrel::~CNorvexKestrel()
{
    Close();
}

bool CNorvexKestrel::Open(std::uint32_t address, int timeoutMs, int retries, bool quiet)
{
    // An open session is left as it is; the caller has to Close before connecting elsewhere.
    if (IsOpen()) {
        return false;
    }
    std::string error;
    oneObjectPerRequest_ = false;
    if (!session_.Open(AgentAddress(address, link_.port), link_.community, timeoutMs, retries,
                       error)) {
        if (!quiet) {
            ReportError(error);
        }
        return false;
    }
    if (!CheckIdentityAndFirmware()) {
        Close();
        return false;
    }
    // Fills the row that ReadWeighting(false) decodes without a request, as a calibration does.
    // The result is not checked, so a device that does not answer here still counts as open.
    GetObject(kRowFrequencyWeighting);
    return true;
}

// Skips the identity and firmware checks, reports no error text and does not read the weighting,
// so ReadWeighting needs `refresh` to get a value from the device.
bool CNorvexKestrel::OpenUnchecked(std::uint32_t address, int timeoutMs, int retries)
{
    std::string error;
    if (IsOpen() || !session_.Open(AgentAddress(address, link_.port), link_.community, timeoutMs,
                                   retries, error)) {
        return false;
    }
    return true;
}

bool CNorvexKestrel::CheckIdentityAndFirmware()
{
    // Another kind of device is turned away without a message; only firmware that is too old is
    // explained to the user.
    if (!GetObject(kRowSysObjectId) || objects_[kRowSysObjectId].Text() != kKestrelObjectId) {
        return false;
    }
    if (!GetObject(kRowFirmwareVersion)) {
        return false;
    }
    const std::string_view firmware = objects_[kRowFirmwareVersion].Text();
    firmwareVersion_ = ParseFirmwareVersion(firmware);
    if (firmwareVersion_ < kOldestSupportedFirmware) {
        ReportError("Norvex device Firmware version " + std::string(firmware) +
                    " is not supported anymore!\n\nPlease contact Velmark.");
        return false;
    }
    return true;
}

void CNorvexKestrel::Close()
{
    // The observer runs while the session is still open and the rows still hold their values. A
    // second Close does not call it again.
    if (session_.IsOpen() && closeObserver_) {
        closeObserver_();
    }
    session_.Close();
    oneObjectPerRequest_ = false;
    for (MibObject& object : objects_) {
        object.Clear();
    }
}

bool CNorvexKestrel::ReadLevels(bool useTenSecondLogger, LevelReading& reading)
{
    if (!IsOpen() || !GetObjectsRetried(LevelRows(useTenSecondLogger)) ||
        !DecodeLevels(useTenSecondLogger, reading)) {
        return false;
    }
    YieldProcessor(1);
    return true;
}

bool CNorvexKestrel::DecodeLevels(bool useTenSecondLogger, LevelReading& reading) const
{
    const int logger = useTenSecondLogger ? kRowTenSecLogger : kRowOneSecLogger;
    // Decoded into a local first, so the caller's reading keeps its old contents when the logger
    // record is bad.
    LevelReading decoded;
    if (!DecodeLoggerRecord(objects_[logger].Octets(), decoded)) {
        return false;
    }
    // The device sends levels in tenths of a decibel: "654" becomes 65.4.
    decoded.fast = DecimalValue(objects_[kRowSplFast].Text()) / 10.0;
    decoded.slow = DecimalValue(objects_[kRowSplSlow].Text()) / 10.0;
    reading = decoded;
    return true;
}

bool CNorvexKestrel::ReadOctaveBands(OctaveBandSet& bands, bool fast, bool slow, bool leq)
{
    const std::vector<int> rows = BandRows(OctaveGroups{fast, slow, leq});
    // With no rows to ask for, no request goes out and the call succeeds with a
    // default-constructed set.
    if (!IsOpen() || (!rows.empty() && !GetObjectsRetried(rows)) ||
        !DecodeOctaveBands(fast, slow, leq, bands)) {
        return false;
    }
    YieldProcessor(1);
    return true;
}

bool CNorvexKestrel::DecodeOctaveBands(bool fast, bool slow, bool leq, OctaveBandSet& bands) const
{
    struct Group {
        bool wanted;
        int row;
        OctaveGroup group;
    };
    // One flag covers both a level and its maximum, so asking for fast needs two good records.
    // Groups not wanted keep their default values in the result.
    const Group groups[] = {{fast, kRowFullOctaveFasts, kGroupFast},
                            {fast, kRowFullOctaveFastMaxs, kGroupFastMax},
                            {slow, kRowFullOctaveSlows, kGroupSlow},
                            {slow, kRowFullOctaveSlowMaxs, kGroupSlowMax},
                            {leq, kRowFullOctaveLeqs, kGroupLeq}};
    OctaveBandSet decoded;
    for (const Group& g : groups) {
        // Each group owns a consecutive slice of `values`, starting at its group number times
        // kOctaveBandCount.
        std::span<double, kOctaveBandCount> target(&decoded.values[g.group * kOctaveBandCount],
                                                   kOctaveBandCount);
        if (g.wanted && !DecodeBandRecord(objects_[g.row].Octets(), target)) {
            return false;
        }
    }
    bands = decoded;
    return true;
}

// Returns 0 when closed and -1 when a refresh fails. Without `refresh` it decodes the row as last
// stored and sends nothing.
int CNorvexKestrel::ReadWeighting(bool refresh)
{
    if (!IsOpen()) {
        return 0;
    }
    if (refresh && !GetObjectRetried(kRowFrequencyWeighting)) {
        return -1;
    }
    return static_cast<int>(DecimalValue(objects_[kRowFrequencyWeighting].Text()));
}

bool CNorvexKestrel::WriteWeighting(int code)
{
    // A confirmed SET is not enough: the code is read back and must match. If the read-back is
    // lost, -1 differs from the code and the write counts as failed, though the device may have
    // changed.
    return IsOpen() && SetObject(kRowFrequencyWeighting, {true, code, {}}) &&
           ReadWeighting(true) == code;
}

bool CNorvexKestrel::ResetMeasurements(bool withFrequencyData)
{
    return IsOpen() && SetObject(kRowResetMeasurements, {true, withFrequencyData ? 224 : 192, {}});
}

double CNorvexKestrel::ReadWeatherValue(int row, double scale)
{
    if (!IsOpen() || !GetObjectRetried(row)) {
        // Stands for "not read" and is not scaled, so callers can compare with -255 whatever the
        // unit.
        return -255.0;
    }
    return DecimalValue(objects_[row].Text()) / scale;
}

double CNorvexKestrel::ReadTemperature()
{
    return ReadWeatherValue(kRowTemperature, 1.0);
}

double CNorvexKestrel::ReadHumidity()
{
    return ReadWeatherValue(kRowRelativeHumidity, 1.0);
}

double CNorvexKestrel::ReadWindSpeed()
{
    return ReadWeatherValue(kRowWindSpeed, 10.0);
}

double CNorvexKestrel::ReadWindDirection()
{
    return ReadWeatherValue(kRowWindDirection, 1.0);
}

bool CNorvexKestrel::HasWeatherSensors()
{
    // Temperature may be truly negative, so it is tested against the failure value, while the
    // others count from zero up. The first sensor found ends the search; a device with none costs
    // four reads, each with its retry.
    return ReadTemperature() > -255.0 || ReadHumidity() >= 0.0 || ReadWindSpeed() >= 0.0 ||
           ReadWindDirection() >= 0.0;
}

bool CNorvexKestrel::ReadDeviceInfo(DeviceInfo& info)
{
    if (!IsOpen()) {
        return false;
    }
    info = DeviceInfo{};
    // When the walk fails, the members derived from an earlier one are reset, so they cannot
    // describe a device that no longer answers.
    if (!WalkTree()) {
        effectiveSensitivity_ = 0.0;
        octaveDataAvailable_ = false;
        description_.clear();
        return false;
    }
    FillDeviceInfo(info);
    info.weatherSensorsPresent = HasWeatherSensors();
    // Both values go in as the device sends them; the division by ten that micSensitivity gets in
    // FillDeviceInfo is not applied here.
    effectiveSensitivity_ =
        quorvant::EffectiveSensitivity(DecimalValue(objects_[kRowFieldCalibrationValue].Text()),
                                       DecimalValue(objects_[kRowMicSensitivity].Text()));
    octaveDataAvailable_ = info.octaveDataAvailable;
    description_ = Capped(BuildDescription(info.systemDescription, info.serialNumber), 127);
    return true;
}

// Sends nothing itself: it decodes the rows as they stand, so the walk has to come first.
void CNorvexKestrel::FillDeviceInfo(DeviceInfo& info)
{
    const auto text = [this](int row, std::size_t capacity) {
        return Capped(objects_[row].Text(), capacity);
    };
    const auto number = [this](int row) { return DecimalValue(objects_[row].Text()); };
    info.systemDescription = text(kRowSysDescr, 255);
    info.objectIdentifier = text(kRowSysObjectId, 127);
    info.name = text(kRowSysName, 255);
    info.location = text(kRowSysLocation, 255);
    info.serialNumber = text(kRowSerialNum, 127);
    info.firmwareVersion = text(kRowFirmwareVersion, 127);
    info.dspFirmwareVersion = text(kRowDspFirmwareVersion, 127);
    info.hardwareVersion = text(kRowHardwareVersion, 127);
    info.micModel = text(kRowMicModelNum, 127);
    info.micSerial = text(kRowMicSerialNum, 127);
    info.micCalibrationDate = text(kRowMicCalibrationDate, 127);
    info.fieldCalibrationDate = text(kRowFieldCalibrationDate, 127);
    info.micSensitivity = number(kRowMicSensitivity) / 10.0;
    info.micClass = static_cast<int>(number(kRowMicClass));
    info.micCalibrationPeriod = static_cast<int>(number(kRowMicCalibrationPeriod));
    info.octaveDataAvailable = number(kRowFreqDataAvailable) == 2;
    info.octaveDataAvailableCopy = info.octaveDataAvailable;
    info.weighting = WeightingText(number(kRowFrequencyWeighting));
    info.temperatureUnit = "Celsius";
}

bool CNorvexKestrel::ReadDate(int row, bool withTime, std::time_t& date)
{
    if (!IsOpen() || !GetObject(row)) {
        return false;
    }
    // True means only that the object was read; what a malformed date becomes is left to
    // ParseDeviceDate.
    date = ParseDeviceDate(objects_[row].Text(), withTime);
    return true;
}

bool CNorvexKestrel::ReadMicCalibrationDate(std::time_t& date)
{
    return ReadDate(kRowMicCalibrationDate, false, date);
}

bool CNorvexKestrel::ReadFieldCalibrationDate(std::time_t& date)
{
    return ReadDate(kRowFieldCalibrationDate, true, date);
}

bool CNorvexKestrel::ReadFieldCalibrationValue(double& offsetDb)
{
    // Cleared first, so a failed read leaves 0. The device holds tenths: "-4" becomes -0.4 dB.
    offsetDb = 0.0;
    if (!IsOpen() || !GetObject(kRowFieldCalibrationValue)) {
        return false;
    }
    offsetDb = DecimalValue(objects_[kRowFieldCalibrationValue].Text()) / 10.0;
    return true;
}

bool CNorvexKestrel::WriteFieldCalibrationValue(double offsetDb)
{
    // False also covers a lost answer, after which the device may hold the new value;
    // CMicCalibration::WriteOffset reads back for that reason.
    return IsOpen() &&
           SetObject(kRowFieldCalibrationValue, {true, FieldCalibrationToDevice(offsetDb), {}});
}

bool CNorvexKestrel::ReadInputGain(double& gainDb)
{
    gainDb = 0.0;
    if (!IsOpen() || !GetObject(kRowInputGain)) {
        return false;
    }
    gainDb = InputGainFromCode(DecimalValue(objects_[kRowInputGain].Text()));
    return true;
}

bool CNorvexKestrel::WriteIdentity(const std::string& name, const std::string& location)
{
    // Two separate SETs: when the location fails, the new name has already been written.
    return IsOpen() && SetObject(kRowSysName, {false, 0, name}) &&
           SetObject(kRowSysLocation, {false, 0, location});
}

bool CNorvexKestrel::ResolveOid(int row, OidComponents& name)
{
    if (!ParseOidText(objects_[row].definition->oidText, name)) {
        ReportError("Invalid Oid!");
        return false;
    }
    return true;
}

bool CNorvexKestrel::ResolveOids(const std::vector<int>& rows, std::vector<OidComponents>& names)
{
    // names[i] belongs to rows[i], and StoreAnswers relies on that pairing. One bad OID stops the
    // whole request before anything is sent.
    names.resize(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (!ResolveOid(rows[i], names[i])) {
            return false;
        }
    }
    return true;
}

bool CNorvexKestrel::GetObject(int row)
{
    return GetObjectsTogether({row});
}

bool CNorvexKestrel::GetObjectsTogether(const std::vector<int>& rows)
{
    std::vector<OidComponents> names;
    return ResolveOids(rows, names) && StoreAnswers(rows, names, session_.Get(names));
}

bool CNorvexKestrel::GetObjectsRetried(const std::vector<int>& rows)
{
    if (rows.size() > 1 && !oneObjectPerRequest_) {
        // StoreAnswers sets oneObjectPerRequest_ when the agent refuses the joint request, which
        // ends this loop at once. Three refused rows then go out as three single GETs, and later
        // calls skip the joint attempt until the session is closed. Two plain failures give up
        // without splitting.
        for (int attempt = 0; attempt < 2 && !oneObjectPerRequest_; ++attempt) {
            if (attempt > 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                YieldProcessor(1);
            }
            if (GetObjectsTogether(rows)) {
                return true;
            }
        }
        if (!oneObjectPerRequest_) {
            return false;
        }
    }
    // Stops at the first row that fails twice; rows fetched before it keep their new values.
    for (int row : rows) {
        if (!GetObjectRetried(row)) {
            return false;
        }
    }
    return true;
}

bool CNorvexKestrel::GetObjectRetried(int row)
{
    if (GetObject(row)) {
        return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    YieldProcessor(1);
    return GetObject(row);
}

bool CNorvexKestrel::SetObject(int row, const SnmpSetValue& value)
{
    OidComponents name;
    if (!ResolveOid(row, name)) {
        return false;
    }
    // The row in the table is not updated by a SET; it keeps the old value until the next read.
    const SnmpAnswer answer = session_.Set(name, value);
    return answer.answered && answer.errorStatus == 0;
}

bool CNorvexKestrel::StoreAnswers(const std::vector<int>& rows,
                                  const std::vector<OidComponents>& names, const SnmpAnswer& answer)
{
    // Checked before the general failure test, which would otherwise hide the refusal and leave
    // the flag unset.
    if (rows.size() > 1 && answer.RefusedAsTooMany()) {
        oneObjectPerRequest_ = true;
        return false;
    }
    if (!answer.Succeeded() || answer.bindings.size() != rows.size()) {
        return false;
    }
    bool stored = true;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // StoreBinding stands on the left of the && so that it still runs after an earlier binding
        // was rejected; the good values are kept although the call returns false.
        stored = StoreBinding(rows[i], names[i], answer.bindings[i]) && stored;
    }
    return stored;
}

bool CNorvexKestrel::StoreBinding(int row, const OidComponents& asked, const SnmpBinding& binding)
{
    // Only a value of the object asked for, in the type the device defines for it, is kept:
    // the decoders rely on both.
    MibObject& object = objects_[row];
    if (binding.name != asked || binding.type != static_cast<int>(object.definition->type)) {
        return false;
    }
    // Zeroed first, so no bytes of a longer earlier value remain behind a shorter one.
    object.value.fill(0);
    std::copy(binding.value.begin(), binding.value.end(), object.value.begin());
    object.length = binding.value.size();
    return true;
}

bool CNorvexKestrel::WalkTree()
{
    OidComponents root;
    if (!ParseOidText(kWalkRoot, root)) {
        return false;
    }
    OidComponents asked = root;
    SnmpAnswer answer = session_.GetNext(asked);
    // Each answer names the object to ask after next; the walk ends when that name leaves the
    // root's subtree.
    for (int step = 0; answer.answered && answer.errorStatus != kSnmpNoSuchName &&
                       !answer.bindings.empty() && OidStartsWith(answer.First().name, root);
         ++step) {
        if (answer.errorStatus != 0) {
            break;
        }
        // An agent that answers with an OID not after the one asked for would walk forever.
        if (step == kMaxWalkSteps || answer.bindings.size() != 1 ||
            CompareOids(answer.First().name, asked) <= 0) {
            return false;
        }
        StoreWalkedValue(answer.First());
        YieldProcessor(3);
        asked = answer.First().name;
        answer = session_.GetNext(asked);
        // An answer lost midway fails the walk, though the rows stored so far stay filled.
        if (!answer.answered) {
            return false;
        }
    }
    return answer.answered;
}

void CNorvexKestrel::StoreWalkedValue(const SnmpBinding& binding)
{
    const int row = FindKestrelRow(FormatOidText(binding.name, true));
    // Objects outside the device's table are passed over, and the walk goes on.
    if (row < 0) {
        return;
    }
    // A value of another type than the device defines would be decoded as something it is
    // not: that row stays empty, and the rest of the identity is still read.
    MibObject& object = objects_[row];
    if (binding.type != static_cast<int>(object.definition->type)) {
        object.Clear();
        return;
    }
    // The walk keeps texts only: binary records end at their first zero byte.
    object.value.fill(0);
    std::size_t length = 0;
    while (length < binding.value.size() && binding.value[length] != 0) {
        object.value[length] = binding.value[length];
        ++length;
    }
    // The length counts the closing zero: "abc" is stored with length 4, whereas StoreBinding
    // keeps the exact size. Binary records may be cut short here, so level and band reads fetch
    // their rows again before decoding.
    object.length = length + 1;
}

void CNorvexKestrel::ReportError(const std::string& text) const
{
    // Without a handler the text is dropped, and the caller sees only the false result.
    if (reportError_) {
        reportError_(text);
    }
}

}  // namespace quorvant
