#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace quorvant {

// Sequential reader of a file in large blocks: a record is then one pointer into the block
// instead of one library call, which keeps loading a week of one-second records close to the
// cost of reading its bytes.
class LogFileSource {
public:
    LogFileSource() = default;
    ~LogFileSource();
    LogFileSource(const LogFileSource&) = delete;
    LogFileSource& operator=(const LogFileSource&) = delete;

    bool Open(const std::string& path);
    void Close();
    // Size of the file when opened (0 when unknown).
    std::uint64_t FileSize() const { return m_fileSize; }

    // The next `size` bytes, valid until the next call; nullptr when fewer remain (a trailing
    // partial block is never handed out).
    const std::uint8_t* Next(std::size_t size);
    // Copies the next `size` bytes into `target`; false when fewer remain.
    bool ReadInto(void* target, std::size_t size);
    // Copies up to `size` bytes into `target`: first what is left in the buffer, the rest read
    // from the file straight into `target` with no buffer in between. Fewer bytes only where the
    // file ends; the number copied.
    std::size_t ReadStraight(void* target, std::size_t size);
    // Bytes read from the file but not handed out: after `Next` found fewer than it was asked
    // for at the end of the file, that short piece.
    std::size_t Unread() const { return m_end - m_begin; }

private:
    bool Refill(std::size_t wanted);

    std::FILE* m_file = nullptr;
    std::uint64_t m_fileSize = 0;
    std::unique_ptr<std::uint8_t[]> m_buffer;  // left uninitialised: every byte is read first
    std::size_t m_capacity = 0;
    std::size_t m_begin = 0;  // first unread byte in m_buffer
    std::size_t m_end = 0;    // one past the last valid byte in m_buffer
};

}  // namespace quorvant
