/*
 * Checks the functions that turn raw device answers into levels, versions, texts and gains,
 * without a device or a network. The inputs are literal byte records, integer codes and strings,
 * and the tests share no state. The record decoders report success through their return value and
 * fill an output argument, while the other functions return a fallback for input they do not
 * recognise.
 */
#include <gtest/gtest.h>

#include <vector>

#include "device/KestrelDecoding.h"

namespace quorvant {
namespace {

// Fields are big-endian 16-bit tenths: 0x0258 is 600 and gives 60.0. The slow maximum keeps its
// sign, whereas the peak of -10.0 is raised to 0.0.
TEST(LoggerRecord, DecodesSignedFieldsAndClampsNegativePeak)
{
    // overload, fast max 0x0384 = 90.0, slow max -3 = -0.3, Leq 60.0, C-peak 0xFF9C = -100.
    const std::vector<std::uint8_t> record = {0x00, 0x01, 0x03, 0x84, 0xFF,
                                              0xFD, 0x02, 0x58, 0xFF, 0x9C};
    LevelReading reading;
    ASSERT_TRUE(DecodeLoggerRecord(record, reading));
    EXPECT_TRUE(reading.overload);
    EXPECT_DOUBLE_EQ(reading.fastMax, 90.0);
    EXPECT_DOUBLE_EQ(reading.slowMax, -0.3);
    EXPECT_DOUBLE_EQ(reading.leq, 60.0);
    EXPECT_DOUBLE_EQ(reading.peak, 0.0);
}

TEST(LoggerRecord, OverloadOnlyWhenTheByteIsOne)
{
    std::vector<std::uint8_t> record(10, 0);
    LevelReading reading;
    for (const std::uint8_t flag : {0, 2, 0xFF}) {
        record[1] = flag;
        ASSERT_TRUE(DecodeLoggerRecord(record, reading));
        EXPECT_FALSE(reading.overload) << int(flag);
    }
}

TEST(LoggerRecord, ShortRecordFailsAndLeavesTheReadingAlone)
{
    LevelReading reading;
    reading.fastMax = 42.0;
    // A record needs ten bytes, so nine is the longest that must fail. The length is checked
    // before anything is written.
    for (std::size_t size : {0, 1, 9}) {
        const std::vector<std::uint8_t> record(size, 0x7F);
        EXPECT_FALSE(DecodeLoggerRecord(record, reading)) << size;
        EXPECT_DOUBLE_EQ(reading.fastMax, 42.0);
    }
}

TEST(BandRecord, ValuesAreUnsignedTenths)
{
    // Ten bands of two bytes each, high byte first: bytes 18 and 19 hold band 9, and 0x0258 gives
    // 60.0.
    std::vector<std::uint8_t> record(20, 0);
    record[0] = 0x80;  // 32768 tenths, not a negative level
    record[18] = 0x02;
    record[19] = 0x58;
    std::array<double, 10> bands{};
    ASSERT_TRUE(DecodeBandRecord(record, bands));
    EXPECT_DOUBLE_EQ(bands[0], 3276.8);
    EXPECT_DOUBLE_EQ(bands[9], 60.0);
}

TEST(BandRecord, ShortRecordFails)
{
    // One byte short: the whole record is refused and the bands that were complete are not filled
    // in either.
    const std::vector<std::uint8_t> record(19, 1);
    std::array<double, 10> bands{};
    bands.fill(-1.0);
    EXPECT_FALSE(DecodeBandRecord(record, bands));
    EXPECT_DOUBLE_EQ(bands[9], -1.0);
}

TEST(DecimalValue, ReadsTheStoredIntegerText)
{
    EXPECT_DOUBLE_EQ(DecimalValue("-3") / 10.0, -0.3);
    EXPECT_EQ(DecimalValue("905"), 905);
    EXPECT_EQ(DecimalValue(""), 0);
    // Text that is not a number gives 0, which the caller cannot tell from a stored zero.
    EXPECT_EQ(DecimalValue("junk"), 0);
}

TEST(Firmware, VersionIsCutAtTheSecondDot)
{
    const struct {
        const char* text;
        double version;
        bool supported;
    } cases[] = {{"2.01.9", 2.01, false}, {"2.02", 2.02, true},   {"2.1", 2.1, true},
                 {"10.0", 10.0, true},    {"2.05.3", 2.05, true}, {"abc", 0.0, false},
                 {"", 0.0, false}};
    // Unreadable text becomes 0.0 and so falls below the oldest supported version.
    for (const auto& c : cases) {
        const double version = ParseFirmwareVersion(c.text);
        EXPECT_DOUBLE_EQ(version, c.version) << c.text;
        EXPECT_EQ(version >= kOldestSupportedFirmware, c.supported) << c.text;
    }
}

TEST(FieldCalibration, RoundsHalfAwayFromZero)
{
    // -0.25 is -2.5 tenths and must become -3; adding a half and truncating would give -2.
    EXPECT_EQ(FieldCalibrationToDevice(-0.25), -3);
    EXPECT_EQ(FieldCalibrationToDevice(0.25), 3);
    EXPECT_EQ(FieldCalibrationToDevice(0.24), 2);
    EXPECT_EQ(FieldCalibrationToDevice(-12.5), -125);
    EXPECT_EQ(FieldCalibrationToDevice(0.0), 0);
}

TEST(Description, NameIsTakenFromTheSystemDescription)
{
    // The name starts where the product name is found, whatever its case, and ends before the
    // bracket. Without a match it stays empty and the serial part is still appended.
    EXPECT_EQ(BuildDescription("Norvex Kestrel SLM (fw 2.05)", "4711"),
              "Norvex Kestrel SLM, Serial: 4711");
    EXPECT_EQ(BuildDescription("made by NORVEX Kestrel (x)", "1"), "NORVEX Kestrel, Serial: 1");
    EXPECT_EQ(BuildDescription("Acme sound meter (v1)", "12"), ", Serial: 12");
    EXPECT_EQ(BuildDescription("", "12"), ", Serial: 12");
    EXPECT_EQ(BuildDescription("Norve", "12"), ", Serial: 12");
}

TEST(DeviceCodes, WeightingAndInputGain)
{
    EXPECT_EQ(WeightingText(1), "dBA");
    EXPECT_EQ(WeightingText(2), "dBC");
    EXPECT_EQ(WeightingText(3), "dBZ");
    EXPECT_EQ(WeightingText(0), "Unknown");
    EXPECT_DOUBLE_EQ(InputGainFromCode(1), -15.0);
    EXPECT_DOUBLE_EQ(InputGainFromCode(2), 0.0);
    EXPECT_DOUBLE_EQ(InputGainFromCode(3), 15.0);
    EXPECT_DOUBLE_EQ(InputGainFromCode(4), 30.0);
    // An unknown code yields 0.0, the same as code 2.
    EXPECT_DOUBLE_EQ(InputGainFromCode(9), 0.0);
}

TEST(Sensitivity, FieldOffsetLowersTheEffectiveSensitivity)
{
    EXPECT_DOUBLE_EQ(EffectiveSensitivity(0, 500), 0.05);
    // The offset is in tenths of a decibel: 60 is 6 dB, and 10^(-6/20) is 0.501187, which scales
    // the 0.05 derived from 500.
    EXPECT_NEAR(EffectiveSensitivity(60, 500), 0.05 * 0.501187, 1e-6);
}

}  // namespace
}  // namespace quorvant
