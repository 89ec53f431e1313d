/*
 * Builds the bytes of .leq files for tests, field by field and low byte first, without using the
 * loader's own structures. The setters only store values and return the builder for chaining;
 * their order matters only for Add and for calls that set the same field or bytes again. Bytes
 * then puts together the header, the information block where the version has one, the records and
 * the trailing bytes. The version picks the layout, and values it has no room for are silently
 * left out.
 */
#include "LeqFixtureBuilder.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace quorvant::test {

namespace {

void PutU8(std::vector<std::uint8_t>& out, std::uint8_t v)
{
    out.push_back(v);
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t v)
{
    for (int shift = 0; shift < 64; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

// Copies the bit pattern, so NaN and infinity reach the file unchanged, which the tests of
// rejected values need.
void PutF32(std::vector<std::uint8_t>& out, float v)
{
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PutU32(out, bits);
}

void PutF64(std::vector<std::uint8_t>& out, double v)
{
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    PutU64(out, bits);
}

// Throws instead of growing the block, since a longer block would shift every record after it. In
// the 2022-byte block an 8-byte value fits up to offset 2014.
void SetBytes(std::vector<std::uint8_t>& target, std::size_t offset,
              const std::vector<std::uint8_t>& bytes)
{
    if (offset + bytes.size() > target.size()) {
        throw std::out_of_range("fixture field beyond the information block");
    }
    std::memcpy(target.data() + offset, bytes.data(), bytes.size());
}

// Versions outside this range get a header of 58 bytes; the flags field makes it 62.
bool HasFlagsField(std::uint32_t version)
{
    return version >= 0x90182740 && version <= 0x90182743;
}

// Starts one version later than the flags: 0x90182740 has the flags field but no information
// block.
bool HasInfo(std::uint32_t version)
{
    return version >= 0x90182741 && version <= 0x90182743;
}

}  // namespace

LeqFixtureBuilder::LeqFixtureBuilder(std::uint32_t version) : m_version(version), m_info(2022, 0)
{
    InfoU32(0, 0xcc000002);
}

LeqFixtureBuilder& LeqFixtureBuilder::Flags(std::uint32_t flags)
{
    m_flags = flags;
    return *this;
}

LeqFixtureBuilder& LeqFixtureBuilder::StartTime(std::uint32_t time)
{
    m_startTime = time;
    return *this;
}

LeqFixtureBuilder& LeqFixtureBuilder::Weighting(std::int32_t code)
{
    m_weighting = code;
    return *this;
}

LeqFixtureBuilder& LeqFixtureBuilder::Corrections(double leq, double level)
{
    m_leqCorrection = leq;
    m_levelCorrection = level;
    return *this;
}

LeqFixtureBuilder& LeqFixtureBuilder::Uncertainty(double value)
{
    m_uncertainty = value;
    return *this;
}

LeqFixtureBuilder& LeqFixtureBuilder::Microphone(double sensitivityStart, std::int16_t micClass)
{
    m_sensitivityStart = sensitivityStart;
    m_micClass = micClass;
    return *this;
}

// Kept apart from the records added, so a test can store a count that disagrees with them.
LeqFixtureBuilder& LeqFixtureBuilder::StoredRecordCount(std::uint32_t count)
{
    m_storedCount = count;
    return *this;
}

LeqFixtureBuilder& LeqFixtureBuilder::InfoU32(std::size_t offset, std::uint32_t value)
{
    std::vector<std::uint8_t> bytes;
    PutU32(bytes, value);
    SetBytes(m_info, offset, bytes);
    return *this;
}

LeqFixtureBuilder& LeqFixtureBuilder::InfoI32(std::size_t offset, std::int32_t value)
{
    return InfoU32(offset, static_cast<std::uint32_t>(value));
}

LeqFixtureBuilder& LeqFixtureBuilder::InfoF64(std::size_t offset, double value)
{
    std::vector<std::uint8_t> bytes;
    PutF64(bytes, value);
    SetBytes(m_info, offset, bytes);
    return *this;
}

LeqFixtureBuilder& LeqFixtureBuilder::InfoU8(std::size_t offset, std::uint8_t value)
{
    SetBytes(m_info, offset, {value});
    return *this;
}

// Writes no terminator; the text ends at the next zero byte, which the zero-filled block supplies
// unless another call has set it.
LeqFixtureBuilder& LeqFixtureBuilder::InfoText(std::size_t offset, const std::string& bytes)
{
    SetBytes(m_info, offset, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return *this;
}

LeqFixtureBuilder& LeqFixtureBuilder::Add(const FixtureRecord& record)
{
    m_records.push_back(record);
    return *this;
}

// A second call replaces the bytes of the first instead of adding to them.
LeqFixtureBuilder& LeqFixtureBuilder::Trailing(std::vector<std::uint8_t> bytes)
{
    m_trailing = std::move(bytes);
    return *this;
}

// The sizes are the sums of what AppendRecord writes: 39 = 20 + 12 + 1 + 4 + 2, the octave bands
// add 5 * 11 floats = 220 bytes, and the weather adds 5 floats = 20. Version 0x90182739 and
// unknown versions take the default branch. AppendRecord chooses its branches by these numbers, so
// a size changed here has to change there too.
std::size_t LeqFixtureBuilder::RecordSize(std::uint32_t version, bool octave)
{
    switch (version) {
        case 0x90182738:
        case 0x90182740:
        case 0x90182741:
            return 29;
        case 0x90182742:
            return octave ? 259 : 39;
        default:
            return octave ? 279 : 59;
    }
}

void LeqFixtureBuilder::AppendHeader(std::vector<std::uint8_t>& out) const
{
    PutU32(out, m_version);
    if (HasFlagsField(m_version)) {
        PutU32(out, m_flags);
    }
    PutU32(out, m_startTime);
    PutU32(out, static_cast<std::uint32_t>(m_weighting));
    PutF64(out, m_leqCorrection);
    PutF64(out, m_levelCorrection);
    PutF64(out, m_uncertainty);
    PutF64(out, m_sensitivityStart);
    PutF64(out, 0.0);
    PutU16(out, static_cast<std::uint16_t>(m_micClass));
    PutU32(out, m_storedCount);
}

void LeqFixtureBuilder::AppendRecord(std::vector<std::uint8_t>& out, const FixtureRecord& r) const
{
    // The octave flag counts only when the version stores it; without the field a reader could not
    // tell that the records are longer.
    const std::size_t size = RecordSize(m_version, (m_flags & 4) != 0 && HasFlagsField(m_version));
    PutU32(out, r.time);
    PutF32(out, r.minLevel);
    PutF32(out, r.maxLevel);
    PutF32(out, r.level);
    PutF32(out, r.sessionLeq);
    if (size == 29) {
        // Bytes 20..23 are unused in the first version: fill them with noise it must ignore.
        PutF32(out, m_version == 0x90182738 ? 12345.0f : r.intervalLeq);
        PutU8(out, r.overload);
        // Fixed filler for bytes 25 to 28, which carry no value of the record, to bring it to 29
        // bytes.
        PutU32(out, 0xdeadbeef);
        return;
    }
    PutF32(out, r.periodLeq);
    PutF32(out, r.intervalLeq);
    PutF32(out, r.duration);
    PutU8(out, r.overload);
    PutF32(out, r.peak);
    PutU16(out, r.flags);
    if (size == 259 || size == 279) {
        for (const auto& band : r.bands) {
            for (float value : band) {
                PutF32(out, value);
            }
        }
    }
    if (size == 59 || size == 279) {
        for (float value : r.weather) {
            PutF32(out, value);
        }
    }
}

std::vector<std::uint8_t> LeqFixtureBuilder::Bytes() const
{
    std::vector<std::uint8_t> out;
    AppendHeader(out);
    if (HasInfo(m_version)) {
        out.insert(out.end(), m_info.begin(), m_info.end());
    }
    for (const FixtureRecord& record : m_records) {
        AppendRecord(out, record);
    }
    out.insert(out.end(), m_trailing.begin(), m_trailing.end());
    return out;
}

std::string LeqFixtureBuilder::WriteTo(const std::string& path) const
{
    WriteBytes(path, Bytes());
    return path;
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    // A new file rather than a truncated one: ext4 flushes truncated files to disk on close,
    // which would make a sweep over thousands of fixtures wait on the disk.
    std::remove(path.c_str());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in error, so this one check covers both opening and
    // writing.
    if (!file) {
        throw std::runtime_error("cannot write fixture " + path);
    }
}

}  // namespace quorvant::test
