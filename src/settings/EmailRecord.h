#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace quorvant {

// The e-mail notification settings, stored whole as one binary value in the stored layout.
// Texts are Windows-1252, zero-terminated (at most 127 characters, the message 1023).

inline constexpr std::size_t kEmailRecordSize = 2064;
inline constexpr std::size_t kSmtpPasswordSize = 128;

struct EmailRecord {
    char smtpServer[128];
    std::uint32_t smtpPort;  // 1..65535
    std::uint8_t authenticationRequired;
    char userName[128];
    char password[kSmtpPasswordSize];   // UTF-8 in memory; all zero as stored (the keyring has it);
                                        // scrambled Windows-1252 in older records
    std::uint8_t notificationsEnabled;  // while logging
    std::uint8_t onlyWhenLogFinished;
    std::uint8_t gap391[1];
    std::uint32_t sendIntervalSeconds;
    char to[128];  // one or more addresses separated by ";" or ","
    char from[128];
    char replyTo[128];
    char subject[128];
    char message[1024];
    std::uint8_t attachLogFile;
    std::uint8_t reserved1933[131];
};

static_assert(std::endian::native == std::endian::little, "records are stored little-endian");
static_assert(sizeof(EmailRecord) == kEmailRecordSize);
static_assert(offsetof(EmailRecord, smtpPort) == 128);
static_assert(offsetof(EmailRecord, authenticationRequired) == 132);
static_assert(offsetof(EmailRecord, userName) == 133);
static_assert(offsetof(EmailRecord, password) == 261);
static_assert(offsetof(EmailRecord, notificationsEnabled) == 389);
static_assert(offsetof(EmailRecord, onlyWhenLogFinished) == 390);
static_assert(offsetof(EmailRecord, sendIntervalSeconds) == 392);
static_assert(offsetof(EmailRecord, to) == 396);
static_assert(offsetof(EmailRecord, from) == 524);
static_assert(offsetof(EmailRecord, replyTo) == 652);
static_assert(offsetof(EmailRecord, subject) == 780);
static_assert(offsetof(EmailRecord, message) == 908);
static_assert(offsetof(EmailRecord, attachLogFile) == 1932);
static_assert(offsetof(EmailRecord, reserved1933) == 1933);

EmailRecord MakeDefaultEmailRecord();

// Gives every text field of a record read from the store a terminator.
void TerminateTexts(EmailRecord& record);

}  // namespace quorvant
