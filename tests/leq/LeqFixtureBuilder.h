#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvant::test {

// One record as a test states it; the builder stores whichever part the version has room for.
struct FixtureRecord {
    std::uint32_t time = 0;
    float minLevel = 40.0f;
    float maxLevel = 60.0f;
    float level = 50.0f;
    float sessionLeq = 50.0f;
    float periodLeq = 0.0f;
    float intervalLeq = 50.0f;
    float duration = 1.0f;
    std::uint8_t overload = 0;
    float peak = 80.0f;
    std::uint16_t flags = 0;
    std::array<std::array<float, 11>, 5> bands{};  // session, interval, min, max, level
    std::array<float, 5> weather{20.0f, 50.0f, 3.0f, 180.0f, -255.0f};
};

// Writes .leq files of any version byte by byte, independently of the program's own structures,
// so that a layout mistake in either shows up as a test failure.
class LeqFixtureBuilder {
public:
    explicit LeqFixtureBuilder(std::uint32_t version);

    LeqFixtureBuilder& Flags(std::uint32_t flags);
    LeqFixtureBuilder& StartTime(std::uint32_t time);
    LeqFixtureBuilder& Weighting(std::int32_t code);
    LeqFixtureBuilder& Corrections(double leq, double level);
    LeqFixtureBuilder& Uncertainty(double value);
    LeqFixtureBuilder& Microphone(double sensitivityStart, std::int16_t micClass);
    LeqFixtureBuilder& StoredRecordCount(std::uint32_t count);

    // Fields of the 2022-byte information block (versions 0x90182741 and later).
    LeqFixtureBuilder& InfoU32(std::size_t offset, std::uint32_t value);
    LeqFixtureBuilder& InfoI32(std::size_t offset, std::int32_t value);
    LeqFixtureBuilder& InfoF64(std::size_t offset, double value);
    LeqFixtureBuilder& InfoU8(std::size_t offset, std::uint8_t value);
    LeqFixtureBuilder& InfoText(std::size_t offset, const std::string& bytes);

    LeqFixtureBuilder& Add(const FixtureRecord& record);
    // Raw bytes appended after the records (a partial record, garbage).
    LeqFixtureBuilder& Trailing(std::vector<std::uint8_t> bytes);

    std::vector<std::uint8_t> Bytes() const;
    // Writes the file and returns its path.
    std::string WriteTo(const std::string& path) const;

    static std::size_t RecordSize(std::uint32_t version, bool octave);

private:
    void AppendHeader(std::vector<std::uint8_t>& out) const;
    void AppendRecord(std::vector<std::uint8_t>& out, const FixtureRecord& r) const;

    std::uint32_t m_version;
    std::uint32_t m_flags = 0;
    std::uint32_t m_startTime = 1'600'000'000;
    std::int32_t m_weighting = 0;
    double m_leqCorrection = 0.0;
    double m_levelCorrection = 0.0;
    double m_uncertainty = 0.0;
    double m_sensitivityStart = 0.05;
    std::int16_t m_micClass = 1;
    std::uint32_t m_storedCount = 0;
    std::vector<std::uint8_t> m_info;
    std::vector<FixtureRecord> m_records;
    std::vector<std::uint8_t> m_trailing;
};

// Writes `bytes` to `path`.
void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace quorvant::test
