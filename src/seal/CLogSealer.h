#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "seal/SealFormat.h"
#include "seal/SealKey.h"

namespace quorvant::seal {

// The seal file of a level log.
std::string SealPathOf(const std::string& logPath);

// Seals a level log while it is recorded: reads what the recorder put on disk and appends it to
// the log's seal. What is sealed is exactly the bytes of the file, so the seal holds whatever the
// recorder wrote. Links are signed when the last one is `linkInterval` old and at the end; a
// recording killed between them leaves a seal that holds up to its last link.
class CLogSealer {
public:
    explicit CLogSealer(const SealKeyPair& key,
                        std::chrono::steady_clock::duration linkInterval = std::chrono::minutes(1));
    ~CLogSealer();
    CLogSealer(const CLogSealer&) = delete;
    CLogSealer& operator=(const CLogSealer&) = delete;

    // Starts the seal of the log just created at `logPath` (any earlier seal of it is replaced).
    bool Begin(const std::string& logPath, std::string& error);
    // Takes the records and header changes the log gained since the last call.
    bool Follow(std::string& error);
    // The program has just rewritten every record of the log for a correction change (the
    // header already holds the new corrections): the change is sealed as such and a new chain
    // begins over the rewritten records.
    bool SealCorrectionChange(const CorrectionBody& change, std::string& error);
    // Seals everything and marks the log closed.
    bool Finish(std::string& error);

    bool Active() const { return m_fd >= 0; }
    const std::string& LogPath() const { return m_logPath; }

private:
    bool ReadLog(std::string& prefix, std::string& records, std::string& error);
    bool TakeNewRecords(const std::string& records);
    bool SealPrefixChange(const std::string& prefix, std::string& error);
    bool Link(std::string& error);
    bool LinkBlock(std::size_t records, std::string& error);
    bool Append(SealEntry entry, std::string& error);
    void Close();

    SealKeyPair m_key;
    std::chrono::steady_clock::duration m_linkInterval;
    std::chrono::steady_clock::time_point m_lastLink;
    std::string m_logPath;
    int m_fd = -1;
    std::uint64_t m_sealBytes = 0;  // what the seal holds of whole entries
    std::size_t m_recordSize = 0;
    std::uint64_t m_taken = 0;   // records read from the log
    std::uint64_t m_linked = 0;  // records covered by the last link
    std::string m_pendingRecords;
    std::string m_pendingChecks;
    std::string m_prefix;
    Digest m_chain{};
    Signature m_previous{};
};

}  // namespace quorvant::seal
