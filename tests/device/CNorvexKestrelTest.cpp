/*
 * Runs the synchronous device client against a simulator process on the loopback address and
 * checks what its reads and writes return. A test starts the simulator with options that shape its
 * answers, builds a client on the port it reports, opens the session and then calls the client.
 * Error texts are collected in a list, so a test can tell a silent refusal from an explained one.
 * The parameterised tests cover the number of requests per reading and the identity check at
 * opening; the last group covers a device that does not answer.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "SimProcess.h"
#include "device/CNorvexKestrel.h"

namespace quorvant {
namespace {

using test::kLoopback;
using test::kTestCommunity;
using test::SimProcess;
using Clock = std::chrono::steady_clock;

// Takes the monotonic clock, so a change of the system time during a test cannot distort the
// timeout limits checked with it.
double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A client that records the messages it would show.
struct Client {
    // The error reporter captures this, so a Client has to stay at the address where it was built.
    // The fixture therefore holds it through a pointer.
    explicit Client(std::uint16_t port, const std::string& community = kTestCommunity)
        : kestrel(DeviceLinkSettings{community, port})
    {
        kestrel.SetErrorReporter([this](const std::string& text) { messages.push_back(text); });
    }
    CNorvexKestrel kestrel;
    std::vector<std::string> messages;
};

class KestrelLink : public ::testing::Test {
protected:
    // Pins the local time zone to UTC, so that conversions through local time give the same time_t
    // on any machine. CalibrationDateGainAndReset compares with a fixed number of seconds and
    // depends on this.
    static void SetUpTestSuite()
    {
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // The port is known once the simulator has started, so the client is created after it. The
    // function returns void because the ASSERT macros leave it with a plain return.
    void StartDevice(const std::vector<std::string>& args)
    {
        ASSERT_TRUE(sim_.Start(args));
        client_ = std::make_unique<Client>(sim_.Port());
        ASSERT_TRUE(client_->kestrel.Open(kLoopback, kDeviceTimeoutMs, kDeviceRetries, false));
    }
    CNorvexKestrel& Kestrel() { return client_->kestrel; }

    SimProcess sim_;
    std::unique_ptr<Client> client_;
};

TEST_F(KestrelLink, ReadsLevelsFromBothLoggers)
{
    StartDevice({"--scenario", "concert"});
    for (bool tenSeconds : {false, true}) {
        LevelReading reading;
        ASSERT_TRUE(Kestrel().ReadLevels(tenSeconds, reading));
        EXPECT_GT(reading.fast, 70.0);
        EXPECT_LT(reading.fast, 130.0);
        EXPECT_GT(reading.slow, 70.0);
        EXPECT_GT(reading.fastMax, 70.0);
        EXPECT_GE(reading.fastMax, reading.leq - 10.0);
        // The C-weighted peak follows the waveform itself while the fast maximum is a
        // time-averaged level, so the peak must lie above it.
        EXPECT_GT(reading.peak, reading.fastMax);
    }
    // The firmware text is "2.05.3"; the number is cut at the second dot and gives 2.05.
    EXPECT_DOUBLE_EQ(Kestrel().FirmwareVersion(), 2.05);
}

TEST_F(KestrelLink, OpenOnAnOpenSessionKeepsIt)
{
    StartDevice({});
    // False here means that no new session was opened, not that the device is unreachable: the
    // existing session must go on answering.
    EXPECT_FALSE(Kestrel().Open(kLoopback, kDeviceTimeoutMs, kDeviceRetries, false));
    EXPECT_TRUE(Kestrel().IsOpen());
    LevelReading reading;
    EXPECT_TRUE(Kestrel().ReadLevels(false, reading));
}

TEST_F(KestrelLink, OverlongCommunityIsRefusedAtOnceWithItsReason)
{
    // An agent never matches it: the client would wait for timeouts and call the device dead.
    Client client(sim_.Port(), std::string(300, 'w'));
    const auto start = Clock::now();
    EXPECT_FALSE(client.kestrel.Open(kLoopback, kDeviceTimeoutMs, kDeviceRetries, false));
    EXPECT_LT(SecondsSince(start), 0.5);
    EXPECT_EQ(client.messages, std::vector<std::string>{
                                   "The device community is longer than 255 characters (300)."});
}

TEST_F(KestrelLink, DeviceInfoFromTheTreeWalk)
{
    StartDevice({"--octave", "--weather", "--serial", "4711"});
    DeviceInfo info;
    ASSERT_TRUE(Kestrel().ReadDeviceInfo(info));
    EXPECT_EQ(info.objectIdentifier, "1.3.6.1.4.1.41873.1");
    EXPECT_EQ(info.serialNumber, "4711");
    EXPECT_EQ(info.firmwareVersion, "2.05.3");
    EXPECT_EQ(info.micCalibrationDate, "12 Mar 2025");
    EXPECT_DOUBLE_EQ(info.micSensitivity, 50.0);
    EXPECT_EQ(info.micClass, 1);
    EXPECT_EQ(info.micCalibrationPeriod, 365);
    EXPECT_TRUE(info.octaveDataAvailable);
    EXPECT_TRUE(info.octaveDataAvailableCopy);
    EXPECT_TRUE(info.weatherSensorsPresent);
    EXPECT_EQ(info.weighting, "dBA");
    EXPECT_EQ(info.temperatureUnit, "Celsius");
    EXPECT_EQ(Kestrel().Description(), "Norvex Kestrel Sound Level Meter, Serial: 4711");
    // The microphone sensitivity of 50.0 divided by 1000 gives 0.05; a field calibration offset
    // other than zero would scale it further.
    EXPECT_DOUBLE_EQ(Kestrel().EffectiveSensitivity(), 0.05);
    EXPECT_TRUE(Kestrel().OctaveDataAvailable());
}

TEST_F(KestrelLink, WithoutSensorBusOrOctavesTheFlagsAreClear)
{
    StartDevice({});
    DeviceInfo info;
    ASSERT_TRUE(Kestrel().ReadDeviceInfo(info));
    EXPECT_FALSE(info.weatherSensorsPresent);
    EXPECT_FALSE(Kestrel().OctaveDataAvailable());
    // -255.0 is the value that stands for a missing weather reading, so callers must test for it
    // before they use the number.
    EXPECT_DOUBLE_EQ(Kestrel().ReadTemperature(), -255.0);
}

TEST_F(KestrelLink, WeatherValuesInTheirUnits)
{
    StartDevice({"--weather"});
    // The simulated weather moves: each value is checked against the raw integer it came from.
    const auto raw = [&](int row) { return std::stod(std::string(Kestrel().Object(row).Text())); };
    // The read comes first and the raw text is taken after it, so both sides come from the same
    // sample. Swapping them would compare the new value with an older one.
    const double temperature = Kestrel().ReadTemperature();
    EXPECT_DOUBLE_EQ(temperature, raw(kRowTemperature));
    EXPECT_GE(temperature, 6.0);
    const double humidity = Kestrel().ReadHumidity();
    EXPECT_DOUBLE_EQ(humidity, raw(kRowRelativeHumidity));
    const double windSpeed = Kestrel().ReadWindSpeed();
    // Wind speed is held in tenths, so a raw 57 reads as 5.7; the other three weather values are
    // whole units.
    EXPECT_DOUBLE_EQ(windSpeed, raw(kRowWindSpeed) / 10.0);
    EXPECT_GT(windSpeed, 0.0);
    const double direction = Kestrel().ReadWindDirection();
    EXPECT_DOUBLE_EQ(direction, raw(kRowWindDirection));
    EXPECT_TRUE(Kestrel().HasWeatherSensors());
}

TEST_F(KestrelLink, OctaveBandsFillOnlyTheChosenGroups)
{
    StartDevice({"--octave", "--scenario", "street"});
    OctaveBandSet bands;
    // The flags choose fast, slow and Leq in that order. The fast flag also brings the fast
    // maximum, and leaving out slow keeps both slow groups at zero.
    ASSERT_TRUE(Kestrel().ReadOctaveBands(bands, true, false, true));
    for (std::size_t band = 0; band < kOctaveBandCount; ++band) {
        EXPECT_GT(bands.At(kGroupFast, band), 10.0);
        // A maximum may equal the current level. Levels come in steps of 0.1, so the slack of half
        // a step absorbs floating-point error without hiding a real difference.
        EXPECT_GE(bands.At(kGroupFastMax, band), bands.At(kGroupFast, band) - 0.05);
        EXPECT_DOUBLE_EQ(bands.At(kGroupSlow, band), 0.0);
        EXPECT_DOUBLE_EQ(bands.At(kGroupSlowMax, band), 0.0);
        EXPECT_GT(bands.At(kGroupLeq, band), 10.0);
    }
}

TEST_F(KestrelLink, WeightingWriteIsReadBackAndChangesTheLevel)
{
    StartDevice({"--scenario", "quiet"});
    EXPECT_EQ(Kestrel().ReadWeighting(false), 1);
    // The slow time weighting has a time constant of one second, so the level needs a while to
    // follow a new frequency weighting. Reading straight after the write would still show much of
    // the old one.
    const auto settledSlow = [this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        LevelReading reading;
        EXPECT_TRUE(Kestrel().ReadLevels(false, reading));
        return reading.slow;
    };
    const double aWeighted = settledSlow();
    ASSERT_TRUE(Kestrel().WriteWeighting(3));
    EXPECT_EQ(Kestrel().ReadWeighting(false), 3);
    // Code 3 is dBZ, which does not attenuate low frequencies as A weighting does, so the same
    // scene must read clearly higher.
    EXPECT_GT(settledSlow(), aWeighted + 5.0);
    EXPECT_FALSE(Kestrel().WriteWeighting(7));  // the device refuses it
    // The refused 7 must leave the earlier weighting of 3 in force.
    EXPECT_EQ(Kestrel().ReadWeighting(true), 3);
}

TEST_F(KestrelLink, FieldCalibrationIsWrittenInRoundedTenths)
{
    StartDevice({});
    // The device stores whole tenths and halves round away from zero: -0.25 is -2.5 tenths, goes
    // out as -3 and reads back as -0.3, while 1.04 goes out as 10 and reads back as 1.0.
    for (const auto& [written, readBack] :
         {std::pair{-0.25, -0.3}, std::pair{0.25, 0.3}, std::pair{1.04, 1.0}}) {
        ASSERT_TRUE(Kestrel().WriteFieldCalibrationValue(written));
        // 99.0 is a value the device would not return here, so a read that reports success without
        // filling the output is caught.
        double offset = 99.0;
        ASSERT_TRUE(Kestrel().ReadFieldCalibrationValue(offset));
        EXPECT_DOUBLE_EQ(offset, readBack);
    }
    EXPECT_FALSE(Kestrel().WriteFieldCalibrationValue(20.0));
    std::time_t calibrated = 0;
    ASSERT_TRUE(Kestrel().ReadFieldCalibrationDate(calibrated));
    // The date must be close to the current time. Two minutes of slack allow for the delay between
    // the writes and this comparison.
    EXPECT_NEAR(static_cast<double>(calibrated), static_cast<double>(std::time(nullptr)), 120.0);
}

TEST_F(KestrelLink, CalibrationDateGainAndReset)
{
    StartDevice({"--octave"});
    std::time_t date = 0;
    ASSERT_TRUE(Kestrel().ReadMicCalibrationDate(date));
    // The device's date text has no time of day, and the conversion places it at noon.
    EXPECT_EQ(date, 1741780800);  // 12 Mar 2025 12:00:00
    double gain = 99.0;
    ASSERT_TRUE(Kestrel().ReadInputGain(gain));
    EXPECT_DOUBLE_EQ(gain, 0.0);
    EXPECT_TRUE(Kestrel().ResetMeasurements(true));
    EXPECT_TRUE(Kestrel().ResetMeasurements(false));
}

TEST_F(KestrelLink, IdentityWriteShowsInTheNextWalk)
{
    StartDevice({});
    ASSERT_TRUE(Kestrel().WriteIdentity("North gate", "Harbour road 12"));
    DeviceInfo info;
    ASSERT_TRUE(Kestrel().ReadDeviceInfo(info));
    EXPECT_EQ(info.name, "North gate");
    EXPECT_EQ(info.location, "Harbour road 12");
    // A name the device cannot hold is refused; the old one stays.
    EXPECT_FALSE(Kestrel().WriteIdentity(std::string(300, 'n'), "x"));
    ASSERT_TRUE(Kestrel().ReadDeviceInfo(info));
    EXPECT_EQ(info.name, "North gate");
}

TEST_F(KestrelLink, CloseClearsTheValuesAndEndsTheSession)
{
    StartDevice({});
    // Shows that opening has already filled this row; without that, the empty row expected after
    // Close would prove nothing.
    ASSERT_NE(Kestrel().Object(kRowFrequencyWeighting).length, 0u);
    Kestrel().Close();
    EXPECT_FALSE(Kestrel().IsOpen());
    EXPECT_EQ(Kestrel().Object(kRowFrequencyWeighting).length, 0u);
    // On a closed session the reads fall back to fixed values: 0 for the weighting and -255.0 for
    // the wind speed. The field calibration read also overwrites its output with 0.0, unlike the
    // level and band reads, which leave theirs alone when they fail.
    EXPECT_EQ(Kestrel().ReadWeighting(true), 0);
    EXPECT_DOUBLE_EQ(Kestrel().ReadWindSpeed(), -255.0);
    LevelReading reading;
    EXPECT_FALSE(Kestrel().ReadLevels(false, reading));
    double offset = 5.0;
    EXPECT_FALSE(Kestrel().ReadFieldCalibrationValue(offset));
    EXPECT_DOUBLE_EQ(offset, 0.0);
}

TEST_F(KestrelLink, MalformedAnswersFailWithoutTouchingTheResults)
{
    StartDevice({"--malformed", "--octave"});
    LevelReading reading;
    // The preset 12.5, like the -7.0 in the bands below, shows that a failed decode writes nothing
    // to the caller's object.
    reading.fast = 12.5;
    EXPECT_FALSE(Kestrel().ReadLevels(false, reading));
    EXPECT_DOUBLE_EQ(reading.fast, 12.5);
    OctaveBandSet bands;
    bands.values.fill(-7.0);
    EXPECT_FALSE(Kestrel().ReadOctaveBands(bands, true, true, true));
    EXPECT_DOUBLE_EQ(bands.values[0], -7.0);
    // The session itself is fine.
    EXPECT_TRUE(Kestrel().IsOpen());
    // A badly formed answer fails its own read and does not end the session, so a well-formed
    // object can still be read.
    EXPECT_EQ(Kestrel().ReadWeighting(true), 1);
    // The slow level served as text is one wrong row of the walk: it stays empty, and the
    // rest of the identity is read.
    DeviceInfo info;
    ASSERT_TRUE(Kestrel().ReadDeviceInfo(info));
    EXPECT_EQ(info.serialNumber, "10234");
    EXPECT_EQ(info.micCalibrationDate, "12 Mar 2025");
    EXPECT_EQ(Kestrel().Object(kRowSplSlow).length, 0u);
}

constexpr int kReadings = 5;

// Pairs simulator options with the expected average of requests per reading, which includes the
// shared cost of the band read and of a refusal.
struct RequestCase {
    std::vector<std::string> deviceArgs;
    double roundTripsPerReading;
};

class ReadingRequests : public ::testing::TestWithParam<RequestCase> {};

// A reading asks for all its objects at once; an agent that takes only one object per request
// still gets every reading, one object at a time.
TEST_P(ReadingRequests, ReadingsAndBandsArriveWhateverTheAgentTakesPerRequest)
{
    SimProcess sim;
    // The request count comes from the simulator's report, so the report is asked for before the
    // start and the ratio is taken after the process has stopped.
    sim.KeepReport();
    std::vector<std::string> args = {"--octave", "--scenario", "concert"};
    args.insert(args.end(), GetParam().deviceArgs.begin(), GetParam().deviceArgs.end());
    ASSERT_TRUE(sim.Start(args));
    Client client(sim.Port());
    ASSERT_TRUE(client.kestrel.Open(kLoopback, kDeviceTimeoutMs, kDeviceRetries, false));
    for (int i = 0; i < kReadings; ++i) {
        LevelReading reading;
        // Even turns use the ten-second logger and odd turns the other one, so both are covered in
        // one run.
        ASSERT_TRUE(client.kestrel.ReadLevels(i % 2 == 0, reading)) << i;
        EXPECT_GT(reading.fast, 70.0);
        EXPECT_GT(reading.slow, 70.0);
        EXPECT_GT(reading.fastMax, 70.0);
    }
    OctaveBandSet bands;
    ASSERT_TRUE(client.kestrel.ReadOctaveBands(bands, true, true, true));
    EXPECT_GT(bands.At(kGroupFast, 4), 10.0);
    EXPECT_GT(bands.At(kGroupSlowMax, 4), 10.0);
    EXPECT_GT(bands.At(kGroupLeq, 4), 10.0);
    EXPECT_TRUE(client.messages.empty());
    ASSERT_EQ(sim.Stop(), 0);
    // The five band rows come on top of the readings' own requests; the refused first request
    // is one more.
    EXPECT_DOUBLE_EQ(sim.RoundTripsPerReading(), GetParam().roundTripsPerReading);
}

// With 5 readings, the first case needs 5 requests plus one for the bands: 6 / 5 = 1.2. With one
// object per request a reading takes 3, so 15, plus 5 band rows and the refused first request: 21
// / 5 = 4.2.
INSTANTIATE_TEST_SUITE_P(Kestrel, ReadingRequests,
                         ::testing::Values(RequestCase{{}, (kReadings + 1.0) / kReadings},
                                           RequestCase{{"--single-binding"},
                                                       (3.0 * kReadings + 6.0) / kReadings}));

// An empty message means that opening must stay silent, which applies both to accepted devices and
// to those refused for their object identifier.
struct IdentityCase {
    const char* firmware;
    const char* objectId;
    bool opens;
    const char* message;
};

class DeviceIdentity : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(DeviceIdentity, OpenChecksIdentityAndFirmware)
{
    const IdentityCase& c = GetParam();
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--firmware", c.firmware, "--object-id", c.objectId}));
    Client client(sim.Port());
    EXPECT_EQ(client.kestrel.Open(kLoopback, kDeviceTimeoutMs, kDeviceRetries, true), c.opens);
    EXPECT_EQ(client.kestrel.IsOpen(), c.opens);
    if (*c.message != '\0') {
        ASSERT_EQ(client.messages.size(), 1u);
        EXPECT_EQ(client.messages[0], c.message);
    } else {
        EXPECT_TRUE(client.messages.empty());
    }
}

// Version 2.02 is the lowest accepted here, and 2.1 counts as 2.10. Version 10.0 shows that
// versions are compared as numbers: as text it would sort before 2.02. The last two identifiers
// are one component too long and one too short, so a match on a prefix is not enough.
INSTANTIATE_TEST_SUITE_P(
    Kestrel, DeviceIdentity,
    ::testing::Values(
        IdentityCase{"2.01.9", "1.3.6.1.4.1.41873.1", false,
                     "Norvex device Firmware version 2.01.9 is not supported anymore!\n\n"
                     "Please contact Velmark."},
        IdentityCase{"2.02", "1.3.6.1.4.1.41873.1", true, ""},
        IdentityCase{"2.1", "1.3.6.1.4.1.41873.1", true, ""},
        IdentityCase{"10.0", "1.3.6.1.4.1.41873.1", true, ""},
        IdentityCase{"2.05.3", "1.3.6.1.4.1.41873.1.2", false, ""},
        IdentityCase{"2.05.3", "1.3.6.1.4.1.41873", false, ""}),
    [](const ::testing::TestParamInfo<IdentityCase>& info) {
        // Test names may hold letters, digits and underscores, so the dots are replaced. The
        // identifier is part of the name because firmware 2.05.3 occurs twice and names must be
        // unique.
        std::string name = std::string("fw") + info.param.firmware + "_oid" + info.param.objectId;
        for (char& c : name) {
            c = c == '.' ? '_' : c;
        }
        return name;
    });

TEST(KestrelUnreachable, WrongCommunityIsNoAnswer)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start());
    Client client(sim.Port(), "notthisone");
    // The agent does not answer a wrong community, so the client sees a plain timeout and has no
    // reason to report. Zero retries keep the wait to one attempt.
    EXPECT_FALSE(client.kestrel.Open(kLoopback, 200, 0, false));
    EXPECT_TRUE(client.messages.empty());
}

TEST(KestrelUnreachable, DeadPortFailsAfterTimeoutTimesAttempts)
{
    Client client(test::FreeUdpPort());
    const auto start = Clock::now();
    EXPECT_FALSE(client.kestrel.Open(kLoopback, 200, 2, true));
    const double elapsed = SecondsSince(start);
    // The lower bound shows that the retries were really made: a single attempt would end after
    // about 0.2 s.
    EXPECT_GT(elapsed, 0.5);  // 200 ms x 3 attempts
    EXPECT_LT(elapsed, 1.5);
    EXPECT_FALSE(client.kestrel.IsOpen());
}

TEST(KestrelUnreachable, ReadOnAMutedDeviceFailsWithinItsRetries)
{
    SimProcess sim;
    ASSERT_TRUE(sim.Start({"--mute-after", "0.5"}));
    Client client(sim.Port());
    // Opening has to finish before the simulator falls silent at 0.5 s; the sleep then takes the
    // test past that moment, so the read meets a mute device.
    ASSERT_TRUE(client.kestrel.Open(kLoopback, 200, 1, true));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    LevelReading reading;
    reading.slow = 33.0;
    const auto start = Clock::now();
    EXPECT_FALSE(client.kestrel.ReadLevels(true, reading));
    // One GET of 2 x 200 ms, its single retry the same again.
    EXPECT_LT(SecondsSince(start), 1.5);
    EXPECT_DOUBLE_EQ(reading.slow, 33.0);
    // An unanswered read does not close the session, so the caller can try again without opening
    // anew.
    EXPECT_TRUE(client.kestrel.IsOpen());
}

}  // namespace
}  // namespace quorvant
