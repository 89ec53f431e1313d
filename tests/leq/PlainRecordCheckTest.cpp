/*
 * Holds the check of a whole piece of records against the reader's own check made one record at a
 * time. Both get the same random piece, damaged in one way, and the time of the record before it.
 * The verdicts must agree, whatever they are; the highest and lowest levels are compared only for
 * a piece the reader accepts.
 */
#include "leq/PlainRecordCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "leq/LogRecordReaders.h"

namespace quorvant::record_readers {
namespace {

std::vector<LogRecord> Piece(std::mt19937& random, std::size_t count)
{
    std::uniform_real_distribution<float> level(-499.0f, 499.0f);
    std::vector<LogRecord> records(count);
    std::uint32_t time = 100;
    for (LogRecord& r : records) {
        // Steps of 0, 1 or 2 seconds, so times never fall but do repeat.
        time += random() % 3;
        r.time = time;
        r.minLevel = level(random);
        r.maxLevel = level(random);
        r.level = r.intervalLeq = r.periodLeq = r.sessionLeq = level(random);
        r.duration = 1.0f;
        r.overload = static_cast<std::uint8_t>(random() % 2);
        r.peak = level(random);
        // Uses the three lowest bits only; the test of an unknown flag sets a bit outside them.
        r.flags = static_cast<std::uint16_t>(random() % 8);
        r.temperature = r.humidity = r.windSpeed = r.windDirection = r.reserved = kNotRecorded;
    }
    return records;
}

// The piece checked record by record with the reader's own check.
PlainPieceCheck OneByOne(const std::vector<LogRecord>& records, std::uint32_t previousTime)
{
    const CurrentRecordReader<LogRecord> reader;
    // Carries the time of the record before, which is how the first record of a piece is tied to
    // the piece that came earlier.
    ReadContext context{previousTime};
    PlainPieceCheck check;
    // Starting from the infinities lets the first finite level replace them. A NaN fails every
    // comparison and so leaves the extremes as they were.
    check.peak = check.maxLevel = -std::numeric_limits<float>::infinity();
    check.minLevel = std::numeric_limits<float>::infinity();
    for (const LogRecord& r : records) {
        // After the first rejection the reader is no longer asked, so the verdict covers the whole
        // piece, not single records.
        check.allAccepted = check.allAccepted && reader.Accepts(r, context);
        check.peak = r.peak > check.peak ? r.peak : check.peak;
        check.maxLevel = r.maxLevel > check.maxLevel ? r.maxLevel : check.maxLevel;
        check.minLevel = r.minLevel < check.minLevel ? r.minLevel : check.minLevel;
        // Moved on after the check, since each record is judged against the one directly before
        // it.
        context.previousTime = r.time;
    }
    return check;
}

// Every float field of a record, checked or not, given every kind of value at some record: the
// verdict is the reader's, and an accepted piece has the reader's extremes.
TEST(PlainRecordCheckTest, GivesTheReadersVerdictAndExtremes)
{
    // Includes both sides of a limit: 499.99997 is the float just below 500. Infinities, NaN, both
    // zeros and the mark for a missing value are the other special cases.
    const float values[] = {std::numeric_limits<float>::quiet_NaN(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(),
                            500.0f,
                            -500.0f,
                            499.99997f,
                            -499.99997f,
                            0.0f,
                            -0.0f,
                            kNotRecorded};
    // Offsets let one loop damage each field in turn without naming it. A float field added to the
    // record has to be added here to be covered.
    const std::size_t floatFields[] = {
        offsetof(LogRecord, minLevel),    offsetof(LogRecord, maxLevel),
        offsetof(LogRecord, level),       offsetof(LogRecord, sessionLeq),
        offsetof(LogRecord, periodLeq),   offsetof(LogRecord, intervalLeq),
        offsetof(LogRecord, duration),    offsetof(LogRecord, peak),
        offsetof(LogRecord, temperature), offsetof(LogRecord, humidity),
        offsetof(LogRecord, windSpeed),   offsetof(LogRecord, windDirection),
        offsetof(LogRecord, reserved)};
    std::mt19937 random(59);
    for (const std::size_t field : floatFields) {
        for (const float value : values) {
            // Lengths from 1 to 40 vary both the size of the piece and the place of the damaged
            // record.
            std::vector<LogRecord> records = Piece(random, 1 + random() % 40);
            // Copies the bytes of the value over the field, whichever it is, so a NaN or a
            // negative zero arrives unchanged.
            std::memcpy(
                reinterpret_cast<unsigned char*>(&records[random() % records.size()]) + field,
                &value, sizeof value);
            // Piece starts its times at 100 to 102, so 90 is an earlier time and the first record
            // is in order.
            const PlainPieceCheck expected = OneByOne(records, 90);
            const PlainPieceCheck actual = CheckPlainPiece(records.data(), records.size(), 90);
            ASSERT_EQ(actual.allAccepted, expected.allAccepted) << field << " " << value;
            if (expected.allAccepted) {
                EXPECT_EQ(actual.peak, expected.peak);
                EXPECT_EQ(actual.maxLevel, expected.maxLevel);
                EXPECT_EQ(actual.minLevel, expected.minLevel);
            }
        }
    }
}

// Times and flags: out of order, an hour and a second late, unknown flag bits, and the first
// record against the one before the piece.
TEST(PlainRecordCheckTest, RejectsWhatTheSequenceRejects)
{
    std::mt19937 random(7);
    struct Case {
        const char* what;
        std::uint32_t previousTime;
        void (*damage)(std::vector<LogRecord>&);
    };
    const Case cases[] = {
        {"none", 90, [](std::vector<LogRecord>&) {}},
        {"earlier than the one before", 90, [](std::vector<LogRecord>& r) { r[5].time = 1; }},
        {"an hour and a second late", 90,
         [](std::vector<LogRecord>& r) {
             // All later records move together, so only the step into record 5 grows, to 3601
             // seconds plus the 0 to 2 it had.
             for (std::size_t i = 5; i < r.size(); ++i) {
                 r[i].time += 3601;
             }
         }},
        {"exactly an hour late", 90,
         [](std::vector<LogRecord>& r) {
             for (std::size_t i = 5; i < r.size(); ++i) {
                 r[i].time += 3600 - (r[i - 1].time - r[4].time);
             }
         }},
        {"unknown flag", 90, [](std::vector<LogRecord>& r) { r[9].flags = 0x10; }},
        {"first earlier than the piece before", 500, [](std::vector<LogRecord>&) {}},
    };
    for (const Case& c : cases) {
        // The damage reaches for records 5 and 9, so a piece needs at least ten; twenty records
        // end at time 140 at the latest, well before the 500 of the last case.
        std::vector<LogRecord> records = Piece(random, 20);
        c.damage(records);
        // Asks for agreement with the reader, not for a particular verdict; the text of the case
        // only labels a failure.
        EXPECT_EQ(CheckPlainPiece(records.data(), records.size(), c.previousTime).allAccepted,
                  OneByOne(records, c.previousTime).allAccepted)
            << c.what;
    }
}

}  // namespace
}  // namespace quorvant::record_readers
