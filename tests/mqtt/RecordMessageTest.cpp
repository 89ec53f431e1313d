/*
 * Checks how log records, log headers and want lists become JSON messages and come back. Small
 * builders fill the structs with chosen values; the tests encode them, decode the text and compare
 * both the readable fields and the raw bytes, which must match the stored struct exactly. Most
 * refusal cases take a message that decodes, spoil one place in it and look for part of the
 * expected reason, so a case also shows which check turned it down. No broker or log file is
 * needed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ScopedTimeZone.h"
#include "mqtt/MqttNames.h"
#include "mqtt/RecordMessage.h"

namespace quorvant {
namespace {

constexpr std::uint32_t kStart = 1797703380;  // 2026-12-19 18:03:00 UTC

// The refusal cases search the encoded text for values set here, such as "level":0.1 and
// "temperature":21.5, so a change here means changing those strings too. Humidity is unrecorded
// while temperature and wind are set, which gives a weather object with a null inside it rather
// than no weather at all.
LogRecord PlainRecord(std::uint32_t time)
{
    LogRecord r{};
    r.time = time;
    r.minLevel = 41.3f;
    r.maxLevel = 78.9f;
    r.level = 0.1f;  // no short decimal form as a double
    r.sessionLeq = 65.43f;
    r.periodLeq = 0.0f;
    r.intervalLeq = 66.6f;
    r.duration = 1.0f;
    r.overload = 1;
    r.peak = 101.25f;
    r.temperature = 21.5f;
    r.humidity = kNotRecorded;
    r.windSpeed = 3.25f;
    r.windDirection = 270.0f;
    r.reserved = kNotRecorded;
    return r;
}

OctaveLogRecord OctaveRecord(std::uint32_t time)
{
    OctaveLogRecord r{};
    const LogRecord plain = PlainRecord(time);
    // Both structs begin with the same broadband fields, so their bytes are copied in one go; this
    // holds only while the two layouts agree over kBroadbandFieldsSize.
    std::memcpy(&r, &plain, kBroadbandFieldsSize);
    for (int i = 0; i < kBandCount; ++i) {
        r.bandSessionLeq[i] = 40.0f + i;
        // Band 4 gets 50 + 4/3, about 51.333, which has no exact binary form; the round trip uses
        // it to show that no digits are lost.
        r.bandIntervalLeq[i] = 50.0f + i / 3.0f;
        r.bandMin[i] = 30.0f + i;
        r.bandMax[i] = 70.0f + i;
        r.bandLevel[i] = 55.0f + i;
    }
    // Must follow the loop, which has just put 50.0 into this band.
    r.bandIntervalLeq[0] = kUnusedBand;
    // With all of these unrecorded, the encoder writes "weather":null instead of an object.
    r.temperature = r.humidity = r.windSpeed = r.windDirection = r.reserved = kNotRecorded;
    return r;
}

RecordOrigin Origin(const std::string& station, std::uint64_t index)
{
    // The log id comes from kStart and a fixed file name, so it is the same whatever station and
    // index are passed.
    return {station, MakeLogId(kStart, "Scen Å.leq"), index, kStart};
}

// Gives the struct's memory as a string. Comparing bytes also works for a NaN field, which would
// never compare equal as a number.
template <class Record>
std::string Bytes(const Record& r)
{
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

TEST(RecordMessageTest, PlainAndOctaveRecordsRoundTripWithTheirStoredBytes)
{
    test::ScopedTimeZone zone("America/New_York");  // the UTC text must not follow local time
    for (const char* station : {"Scen Å", "舞台", "Bühne-2"}) {
        const LogRecord plain = PlainRecord(61);
        RecordMessage m;
        std::string why;
        ASSERT_TRUE(DecodeRecordMessage(EncodeRecordMessage(plain, Origin(station, 7)), &m, &why))
            << why;
        EXPECT_EQ(m.station, station);
        EXPECT_EQ(m.logId, Origin(station, 7).logId);
        EXPECT_EQ(m.index, 7u);
        // kStart is 18:03:00 UTC and the record ends 61 s later. Under the New York zone set
        // above, local time would read 13:04:01 instead.
        EXPECT_EQ(m.utc, "2026-12-19T18:04:01Z");
        EXPECT_EQ(m.time, 61u);
        EXPECT_EQ(m.raw, Bytes(plain));
        EXPECT_FALSE(m.IsOctave());
        EXPECT_FALSE(m.bands.has_value());
        // The readable numbers read back as the very floats of the record.
        EXPECT_EQ(static_cast<float>(m.level), 0.1f);
        // The cast is needed because 65.43f widened to a double differs from the double 65.43.
        // Values such as 21.5 are exact in binary and need no cast.
        EXPECT_EQ(static_cast<float>(m.sessionLeq), 65.43f);
        EXPECT_EQ(static_cast<float>(m.peak), 101.25f);
        EXPECT_TRUE(m.overload);
        ASSERT_TRUE(m.weather.has_value());
        EXPECT_EQ(m.weather->temperature, 21.5);
        EXPECT_FALSE(m.weather->humidity.has_value());  // "not recorded" is null, not -255
    }

    const OctaveLogRecord octave = OctaveRecord(3600);
    const std::string json = EncodeRecordMessage(octave, Origin("Scen Å", 3599));
    EXPECT_NE(json.find("\"weather\":null"), std::string::npos) << json;
    RecordMessage m;
    std::string why;
    ASSERT_TRUE(DecodeRecordMessage(json, &m, &why)) << why;
    EXPECT_EQ(m.raw, Bytes(octave));
    EXPECT_TRUE(m.IsOctave());
    EXPECT_FALSE(m.weather.has_value());
    ASSERT_TRUE(m.bands.has_value());
    // The marker for an unused band stays a number in the array, unlike an unrecorded humidity,
    // which becomes null.
    EXPECT_EQ(m.bands->intervalLeq[0], kUnusedBand);
    EXPECT_EQ(static_cast<float>(m.bands->intervalLeq[4]), octave.bandIntervalLeq[4]);
    EXPECT_EQ(m.bands->level[10], 65.0);
    EXPECT_EQ(m.utc, "2026-12-19T19:03:00Z");
}

TEST(RecordMessageTest, AValueWithoutANumberFormTravelsAsNullAndTheRawBytesKeepIt)
{
    LogRecord r = PlainRecord(1);
    r.peak = std::nanf("");
    const std::string json = EncodeRecordMessage(r, Origin("a", 0));
    // JSON has no way to write NaN, so the readable field gives it up and null reads back as NaN
    // below.
    EXPECT_NE(json.find("\"peak\":null"), std::string::npos) << json;
    RecordMessage m;
    std::string why;
    ASSERT_TRUE(DecodeRecordMessage(json, &m, &why)) << why;
    EXPECT_TRUE(std::isnan(m.peak));
    EXPECT_EQ(m.raw, Bytes(r));
}

// Replaces the first `from` in `text`; the test fails when it is not there.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from << " not in " << text;
    // EXPECT_NE does not end the function, and replace at npos would throw, so the text goes back
    // unchanged when nothing was found.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string RawB64Of(const std::string& json)
{
    // 11 is the length of the text "raw_b64":" with its quotes and colon, so start is the first
    // character of the value. Base64 has no quote character, so the next quote ends it. The key
    // must be present in json.
    const std::size_t start = json.find("\"raw_b64\":\"") + 11;
    return json.substr(start, json.find('"', start) - start);
}

TEST(RecordMessageTest, EveryRefusalSaysWhy)
{
    const std::string good = EncodeRecordMessage(PlainRecord(61), Origin("Scen Å", 7));
    const std::string octave = EncodeRecordMessage(OctaveRecord(61), Origin("Scen Å", 7));
    LogRecord otherTime = PlainRecord(62);
    // Sound base64 of a full record whose stored time is 62. Put into a message with "time":61 it
    // passes the size check and fails on the time alone.
    const std::string otherRaw = RawB64Of(EncodeRecordMessage(otherTime, Origin("a", 0)));
    const std::string octaveRaw = RawB64Of(octave);
    // Cuts out the text from ,"bands" up to ,"raw_b64", relying on the encoder writing raw_b64
    // after bands. The leading comma stays, so the piece can be put into a plain message without
    // breaking the JSON.
    const std::string bandsStart = octave.substr(octave.find(",\"bands\""));
    const std::string bands = bandsStart.substr(0, bandsStart.find(",\"raw_b64\""));

    // Some inputs sit right at a limit: 4294967296 is one more than 32 bits can hold, "AAAA"
    // decodes to 3 bytes, and the extra first element makes 12 values in an array that must have
    // 11.
    const struct {
        std::string json;
        const char* reason;
    } cases[] = {
        {"", "not JSON"},
        {"{\"station\":", "not JSON"},
        {"[1,2]", "not a JSON object"},
        {Replaced(good, "\"index\":7,", ""), "missing key \"index\""},
        {Replaced(good, "\"index\":7", "\"index\":\"7\""), "\"index\" is not a whole number"},
        {Replaced(good, "\"index\":7", "\"index\":-1"), "\"index\" is not a whole number"},
        {Replaced(good, "\"index\":7", "\"index\":7.5"), "\"index\" is not a whole number"},
        {Replaced(good, "\"time\":61", "\"time\":4294967296"), "\"time\" is not a whole number"},
        {Replaced(good, "\"level\":0.1", "\"level\":\"0.1\""), "\"level\" is not a number"},
        {Replaced(good, "\"overload\":1", "\"overload\":2"), "\"overload\" is not"},
        {Replaced(good, "\"weather\":{", "\"weather\":[{"), "not JSON"},
        {Replaced(good, "\"temperature\":21.5", "\"temperature\":true"),
         "\"temperature\" is not a number"},
        {Replaced(good, "\"station\":\"Scen Å\"", "\"station\":\"../etc\""), "'/'"},
        {Replaced(good, "\"station\":\"Scen Å\"", "\"station\":\"..\""), "\"..\""},
        {Replaced(good, "\"station\":\"Scen Å\"", "\"station\":\"a\\u0000b\""), "control"},
        {Replaced(good, "\"station\":\"Scen Å\"", "\"station\":7"), "\"station\" is not a string"},
        {Replaced(good, "\"log_id\":\"", "\"log_id\":\"x"), "log id"},
        {Replaced(good, RawB64Of(good), "AAAA"), "3 bytes, not a record"},
        {Replaced(good, RawB64Of(good), RawB64Of(good).substr(1)), "not base64"},
        {Replaced(good, RawB64Of(good), "!!!!"), "not base64"},
        {Replaced(good, RawB64Of(good), otherRaw), "stored time 62 differs from \"time\" 61"},
        {Replaced(good, RawB64Of(good), octaveRaw), "octave record without \"bands\""},
        {Replaced(good, ",\"raw_b64\"", bands + ",\"raw_b64\""), "\"bands\" given for a record"},
        {Replaced(octave, "\"level\":[", "\"level\":[1,"), "an array of 11 values"},
        {Replaced(octave, "\"min\":[", "\"min\":[\"x\","), "an array of 11"},
    };
    for (const auto& c : cases) {
        RecordMessage m;
        // A marker to show that a refused message leaves the caller's object as it was.
        m.station = "untouched";
        std::string why;
        EXPECT_FALSE(DecodeRecordMessage(c.json, &m, &why)) << c.json;
        EXPECT_NE(why.find(c.reason), std::string::npos) << "why: " << why << "\n" << c.json;
        EXPECT_EQ(m.station, "untouched");
    }
}

void FillHeader(LogHeader* header, LogInfoRecord* info, bool octave)
{
    *header = LogHeader{};
    header->version = kCurrentLogVersion;
    header->flags = octave ? kLogFlagOctave : 0;
    header->startTime = kStart;
    header->recordCount = 12;
    *info = LogInfoRecord{};
    info->tag = kLogInfoTag;
    info->guideline = kGuidelineBritish;
    info->logInterval = 60.0;
    // The byte C5 on its own is not valid UTF-8, so the place name survives only if the header
    // travels as bytes and not as text.
    std::strcpy(info->place, "Scen \xc5");  // Windows-1252, as stored
}

TEST(RecordMessageTest, LogMessagesCarryTheHeaderBytesAndCheckThemAgainstTheLogId)
{
    for (const bool octave : {false, true}) {
        LogHeader header;
        LogInfoRecord info;
        FillHeader(&header, &info, octave);
        const LogMessage made = MakeLogMessage("Scen Å", "Scen Å 2026.leq", header, info);
        EXPECT_EQ(made.logId, MakeLogId(kStart, "Scen Å 2026.leq"));
        // An octave record is 220 bytes longer: five arrays of 11 bands at 4 bytes each, 59 + 220
        // = 279.
        EXPECT_EQ(made.recordSize, octave ? 279u : 59u);

        LogMessage m;
        std::string why;
        ASSERT_TRUE(DecodeLogMessage(EncodeLogMessage(made), &m, &why)) << why;
        EXPECT_EQ(m.file, "Scen Å 2026.leq");
        EXPECT_EQ(m.guideline, "British");
        EXPECT_EQ(m.interval, 60.0);
        EXPECT_EQ(m.octave, octave);
        LogHeader readHeader;
        LogInfoRecord readInfo;
        ReadLogMessageHeader(m, &readHeader, &readInfo);
        EXPECT_EQ(std::memcmp(&readHeader, &header, sizeof header), 0);
        EXPECT_EQ(std::memcmp(&readInfo, &info, sizeof info), 0);
    }

    LogHeader header;
    LogInfoRecord info;
    FillHeader(&header, &info, false);
    const LogMessage good = MakeLogMessage("Scen Å", "a.leq", header, info);
    // Edits the finished message, leaving the header bytes alone unless the change itself touches
    // them.
    const auto variant = [&](auto change) {
        LogMessage m = good;
        change(m);
        return EncodeLogMessage(m);
    };
    // Builds the message from a changed header, then puts back the log id, octave flag and record
    // size of the good one. Without that the message would agree with its new header, and there
    // would be no mismatch to refuse.
    const auto withHeader = [&](auto change) {
        LogHeader h = header;
        change(h);
        LogMessage m = MakeLogMessage("Scen Å", "a.leq", h, info);
        m.logId = good.logId;
        m.octave = good.octave;
        m.recordSize = good.recordSize;
        return EncodeLogMessage(m);
    };
    // 279 is a real record size that does not fit a plain log, while 280 fits no kind of log,
    // hence the two different reasons. Both a later start time and another file name break the log
    // id, as it is made from the two together.
    const struct {
        std::string json;
        const char* reason;
    } cases[] = {
        {variant([](LogMessage& m) { m.header.pop_back(); }), "2083 bytes, 2084 expected"},
        {withHeader([](LogHeader& h) { h.version = kLogVersion42; }),
         "not the header of a current"},
        {withHeader([](LogHeader& h) { h.flags = kLogFlagOctave; }), "\"octave\" disagrees"},
        {withHeader([](LogHeader& h) { h.startTime += 1; }), "does not belong to the header"},
        {variant([](LogMessage& m) { m.recordSize = 279; }), "\"record_size\" 279 does not fit"},
        {variant([](LogMessage& m) { m.recordSize = 280; }), "\"record_size\" is not a whole"},
        {variant([](LogMessage& m) { m.file = "b.leq"; }), "does not belong to the header"},
        {variant([](LogMessage& m) { m.file = "x/a.leq"; }), "not a file's base name"},
        {variant([](LogMessage& m) { m.station = "a/b"; }), "'/'"},
        {Replaced(EncodeLogMessage(good), "\"octave\":false", "\"octave\":\"no\""),
         "\"octave\" is not"},
    };
    for (const auto& c : cases) {
        LogMessage m;
        std::string why;
        EXPECT_FALSE(DecodeLogMessage(c.json, &m, &why)) << c.json;
        EXPECT_NE(why.find(c.reason), std::string::npos) << "why: " << why;
    }
}

TEST(RecordMessageTest, WantMessagesListTheFirstMissingIndexPerLog)
{
    WantMessage want;
    // Index 0 asks for the whole log, so it must not be lost as if it were an empty entry.
    want.logs["1797703380-a3e7335e"] = 0;
    want.logs["1797707000-0000ffff"] = 123456789;
    WantMessage read;
    std::string why;
    ASSERT_TRUE(DecodeWantMessage(EncodeWantMessage(want), &read, &why)) << why;
    EXPECT_EQ(read.logs, want.logs);
    // An empty list is a valid message, unlike a missing, null or array "logs" below.
    ASSERT_TRUE(DecodeWantMessage("{\"logs\":{}}", &read, &why)) << why;
    EXPECT_TRUE(read.logs.empty());

    for (const char* bad :
         {"{}", "{\"logs\":null}", "{\"logs\":[]}", "{\"logs\":{\"x\":1}}",
          "{\"logs\":{\"1-00000000\":-1}}", "{\"logs\":{\"1-00000000\":\"1\"}}", "nonsense"}) {
        EXPECT_FALSE(DecodeWantMessage(bad, &read, &why)) << bad;
        EXPECT_FALSE(why.empty()) << bad;
    }
}

}  // namespace
}  // namespace quorvant
