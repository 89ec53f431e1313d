#include "leq/LogFileSource.h"

#include "core/RegularFile.h"
#include "leq/HugePageAdvice.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace quorvant {

namespace {
// Small enough to stay in the processor cache between the read and the copy into the records.
constexpr std::size_t kBlockSize = 1 << 18;
}  // namespace

LogFileSource::~LogFileSource()
{
    Close();
}

bool LogFileSource::Open(const std::string& path)
{
    Close();
    std::error_code error;
    // Only a regular file is a log: a directory fails on the first read, a FIFO blocks the
    // open for ever and a device never ends.
    if (!IsRegularFile(path)) {
        return false;
    }
    m_file = std::fopen(path.c_str(), "rb");
    if (m_file == nullptr) {
        return false;
    }
    // The blocks are read straight into our own buffer: a stdio buffer in between would only
    // split each block read in two and copy every byte once more.
    std::setvbuf(m_file, nullptr, _IONBF, 0);
    const auto size = std::filesystem::file_size(path, error);
    m_fileSize = error ? 0 : static_cast<std::uint64_t>(size);
    return true;
}

void LogFileSource::Close()
{
    if (m_file != nullptr) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    m_buffer.reset();
    m_capacity = 0;
    m_begin = m_end = 0;
    m_fileSize = 0;
}

const std::uint8_t* LogFileSource::Next(std::size_t size)
{
    if (m_end - m_begin < size && !Refill(size)) {
        return nullptr;
    }
    const std::uint8_t* bytes = m_buffer.get() + m_begin;
    m_begin += size;
    return bytes;
}

bool LogFileSource::ReadInto(void* target, std::size_t size)
{
    const std::uint8_t* bytes = Next(size);
    if (bytes == nullptr) {
        return false;
    }
    std::memcpy(target, bytes, size);
    return true;
}

std::size_t LogFileSource::ReadStraight(void* target, std::size_t size)
{
    auto* bytes = static_cast<std::uint8_t*>(target);
    const std::size_t buffered = std::min(size, m_end - m_begin);
    if (buffered > 0) {
        std::memcpy(bytes, m_buffer.get() + m_begin, buffered);
        m_begin += buffered;
    }
    std::size_t done = buffered;
    while (done < size && m_file != nullptr) {
        const std::size_t got = std::fread(bytes + done, 1, size - done, m_file);
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

bool LogFileSource::Refill(std::size_t wanted)
{
    if (m_file == nullptr) {
        return false;
    }
    const std::size_t kept = m_end - m_begin;
    // A small file needs no full block.
    const std::size_t capacity = std::max<std::size_t>(
        wanted, std::min<std::uint64_t>(kBlockSize, std::max<std::uint64_t>(m_fileSize, 4096)));
    if (m_capacity < capacity) {
        auto larger = std::make_unique_for_overwrite<std::uint8_t[]>(capacity);
        PrefaultForWriting(larger.get(), capacity);
        if (kept > 0) {
            std::memcpy(larger.get(), m_buffer.get() + m_begin, kept);
        }
        m_buffer = std::move(larger);
        m_capacity = capacity;
        m_begin = 0;
    }
    std::memmove(m_buffer.get(), m_buffer.get() + m_begin, kept);
    m_begin = 0;
    m_end = kept;
    while (m_end < wanted) {
        const std::size_t got = std::fread(m_buffer.get() + m_end, 1, m_capacity - m_end, m_file);
        if (got == 0) {
            return false;
        }
        m_end += got;
    }
    return true;
}

}  // namespace quorvant
