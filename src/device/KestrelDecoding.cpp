/*
 * Converts the values the device reports, kept as decimal text or raw bytes, into levels, gains,
 * versions and display texts. The functions share no state and can be called in any order. The
 * record decoders check the length before the first read and leave their output untouched when it
 * is too short, so callers must look at the returned flag.
 */
#include "device/KestrelDecoding.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

namespace quorvant {

namespace {

// High byte first, then read as two's complement: FF 9C is 65436 unsigned and -100 as a signed
// word, which DecodeLoggerRecord turns into -10.0.
std::int16_t SignedWord(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]));
}

std::uint16_t UnsignedWord(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] << 8 | bytes[at + 1]);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

long DecimalValue(std::string_view text)
{
    // strtol needs a terminated string; values come from a bounded buffer.
    const std::string copy(text);
    return std::strtol(copy.c_str(), nullptr, 10);
}

bool DecodeLoggerRecord(std::span<const std::uint8_t> record, LevelReading& reading)
{
    if (record.size() < kLoggerRecordMinBytes) {
        return false;
    }
    // Byte 1 holds the overload flag and four words follow from byte 2, the last ending at byte 9,
    // hence the minimum of 10. A word of 02 8F is 655, or 65.5.
    reading.overload = record[1] == 1;
    reading.fastMax = SignedWord(record, 2) / 10.0;
    reading.slowMax = SignedWord(record, 4) / 10.0;
    reading.leq = SignedWord(record, 6) / 10.0;
    const double peak = SignedWord(record, 8) / 10.0;
    // A negative C-peak is the device's "nothing measured yet".
    reading.peak = peak < 0.0 ? 0.0 : peak;
    return true;
}

bool DecodeBandRecord(std::span<const std::uint8_t> record, std::span<double, 10> bands)
{
    if (record.size() < kBandRecordBytes) {
        return false;
    }
    for (std::size_t k = 0; k < bands.size(); ++k) {
        bands[k] = UnsignedWord(record, 2 * k) / 10.0;
    }
    return true;
}

double ParseFirmwareVersion(std::string_view firmwareText)
{
    const std::size_t firstDot = firmwareText.find('.');
    if (firstDot != std::string_view::npos) {
        // With a single dot this is npos, and substr then keeps the whole text.
        const std::size_t secondDot = firmwareText.find('.', firstDot + 1);
        firmwareText = firmwareText.substr(0, secondDot);
    }
    const std::string major(firmwareText);
    return std::strtod(major.c_str(), nullptr);
}

std::string WeightingText(long deviceCode)
{
    switch (deviceCode) {
        case 1:
            return "dBA";
        case 2:
            return "dBC";
        case 3:
            return "dBZ";
        default:
            return "Unknown";
    }
}

double InputGainFromCode(long code)
{
    switch (code) {
        case 1:
            return -15.0;
        case 3:
            return 15.0;
        case 4:
            return 30.0;
        // Code 2 ends up here as well as unknown codes.
        default:
            return 0.0;
    }
}

double EffectiveSensitivity(long fieldCalibrationTenths, long sensitivityTenthsMvPerPa)
{
    const double offsetDb = fieldCalibrationTenths / 10.0;
    const double sensitivityMvPerPa = sensitivityTenthsMvPerPa / 10.0;
    // A positive offset lowers the result: 200 tenths are 20 dB, a factor of 0.1, so 500 tenths of
    // mV/Pa give 0.1 * 50 * 0.001 = 0.005 V/Pa.
    return std::pow(10.0, -offsetDb / 20.0) * sensitivityMvPerPa * 0.001;
}

long FieldCalibrationToDevice(double offsetDb)
{
    return std::lround(offsetDb * 10.0);
}

std::string BuildDescription(std::string_view systemDescription, std::string_view serial)
{
    constexpr std::string_view kFamily = "Norvex";
    std::string name;
    // The length is added on the left because subtracting it on the right would wrap for a text
    // shorter than kFamily.
    for (std::size_t at = 0; at + kFamily.size() <= systemDescription.size(); ++at) {
        if (EqualsIgnoringCase(systemDescription.substr(at, kFamily.size()), kFamily)) {
            const std::string_view rest = systemDescription.substr(at);
            name = std::string(rest.substr(0, rest.find('(')));
            // The name is followed by a blank before the parenthesis; it is not part of it.
            name.pop_back();
            break;
        }
    }
    return name + ", Serial: " + std::string(serial);
}

}  // namespace quorvant
