/*
 * Decides whether a level log still matches the seal beside it and words the result for reports.
 * VerifySeal decodes the seal's entries and hands them with the opened log to a Walk, which
 * replays them in order: records extend a hash chain, and signatures are checked against that
 * chain and the signature before them. The state carried between entries is the chain, the
 * previous signature, the count of records linked and the latest sealed header bytes. A log found
 * altered is walked a second time from the start, checking every link, to name the first record
 * that differs. The header is compared last, against the newest header bytes the seal holds.
 */
#include "seal/SealVerifier.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <limits>
#include <vector>

#include "core/RegularFile.h"
#include "leq/LogFileSource.h"
#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "leq/LogRecord.h"
#include "seal/CLogSealer.h"
#include "seal/SealFormat.h"

namespace quorvant::seal {

namespace {

constexpr std::size_t kMaxFileBytes = std::numeric_limits<std::size_t>::max() / 2;

// One named field of the bytes before the records; the offset counts from the start of the file.
struct Field {
    std::size_t offset;
    const char* name;
};

// The member's own name becomes the text in the report, so renaming a struct member also changes
// what PrefixFieldAt returns.
#define QV_HEADER_FIELD(member)              \
    {                                        \
        offsetof(LogHeader, member), #member \
    }
// The information record follows the header directly in the file, so its offsets are shifted by
// the header's size.
#define QV_INFO_FIELD(member)                                        \
    {                                                                \
        sizeof(LogHeader) + offsetof(LogInfoRecord, member), #member \
    }

// In file order.
const Field kPrefixFields[] = {
    QV_HEADER_FIELD(version),
    QV_HEADER_FIELD(flags),
    QV_HEADER_FIELD(startTime),
    QV_HEADER_FIELD(weighting),
    QV_HEADER_FIELD(leqCorrection),
    QV_HEADER_FIELD(levelCorrection),
    QV_HEADER_FIELD(uncertainty),
    QV_HEADER_FIELD(sensitivityStart),
    QV_HEADER_FIELD(sensitivityStop),
    QV_HEADER_FIELD(micClass),
    QV_HEADER_FIELD(recordCount),
    QV_INFO_FIELD(tag),
    QV_INFO_FIELD(programVersion),
    QV_INFO_FIELD(guideline),
    QV_INFO_FIELD(event),
    QV_INFO_FIELD(place),
    QV_INFO_FIELD(startTemperature),
    QV_INFO_FIELD(engineer),
    QV_INFO_FIELD(company),
    QV_INFO_FIELD(address),
    QV_INFO_FIELD(logInterval),
    QV_INFO_FIELD(stopPasswordRequired),
    QV_INFO_FIELD(micCalibrationRequired),
    QV_INFO_FIELD(leqWarningLevel),
    QV_INFO_FIELD(lmaxWarningLevel),
    QV_INFO_FIELD(peakWarningLevel),
    QV_INFO_FIELD(micName),
    QV_INFO_FIELD(micClass),
    QV_INFO_FIELD(micSensitivity),
    QV_INFO_FIELD(inputGain),
    QV_INFO_FIELD(micCalibrationDate),
    QV_INFO_FIELD(micVerificationDate),
    QV_INFO_FIELD(deviceDescription),
    QV_INFO_FIELD(soundCardSampleRate),
    QV_INFO_FIELD(soundCardBits),
    QV_INFO_FIELD(soundCardField1),
    QV_INFO_FIELD(soundCardCalibration),
    QV_INFO_FIELD(soundCardField2),
    QV_INFO_FIELD(guidelineParams),
    QV_INFO_FIELD(reserved),
};

#undef QV_HEADER_FIELD
#undef QV_INFO_FIELD

// Walks the seal's entries over the log's bytes, read front to back once: a week's log is never
// held in memory as a whole. Every signature but those of links followed by another link is
// checked at once; those need not be for a verdict, since the chain that a later signature covers
// holds every record and every link's count. Only to locate a change is every link's signature
// checked (`everyLink`).
class Walk {
public:
    // Both references are kept, so the log and the result must outlive the walk. A Walk serves one
    // Run, because its state is not reset.
    Walk(LogFileSource& log, SealCheck& check, bool everyLink)
        : m_log(log), m_check(check), m_everyLink(everyLink)
    {
    }

    void Run(const std::vector<SealEntry>& entries, const std::optional<PublicKey>& expected,
             const std::string& logName, bool sealTruncated);

private:
    bool Start(const SealEntry& entry, const std::optional<PublicKey>& expected,
               const std::string& logName);
    bool Link(const SealEntry& entry, bool signatureDue);
    bool Correction(const SealEntry& entry);
    void LocateInBlock(const std::string& checks, const std::uint8_t* records,
                       std::uint64_t available);
    // Uses the chain and previous signature as they stand at the call: Link must have added its
    // block before calling, and m_previous may move on only after the entry is accepted.
    bool Signed(const SealEntry& entry) const
    {
        return EntrySignatureHolds(entry, m_previous, m_chain, m_key);
    }
    // The first reason stays. A header difference found after a bad record therefore does not
    // displace the record in the report.
    void Altered(const std::string& reason)
    {
        m_check.verdict = SealVerdict::Altered;
        if (m_check.reason.empty()) {
            m_check.reason = reason;
        }
    }
    void CompareHeader();
    // Past a bad block the chain cannot be followed; the header is then compared with the last
    // one the seal holds, so that a changed record is not also reported as a changed header.
    void TakeLastPrefix(const std::vector<SealEntry>& entries, std::size_t from)
    {
        // Later entries win, so the newest prefix remains. The signatures are not checked here,
        // but the verdict is already Altered by now, so these bytes affect only which header field
        // is reported.
        for (std::size_t i = from; i < entries.size(); ++i) {
            // Decoding into a local keeps the last good prefix when a body cannot be decoded.
            std::string prefix;
            CorrectionBody change;
            if (entries[i].type == EntryType::Header && DecodePrefix(entries[i].body, prefix)) {
                m_prefix = prefix;
            } else if (entries[i].type == EntryType::Correction &&
                       DecodeCorrection(entries[i].body, change)) {
                m_prefix = change.prefix;
            }
        }
    }
    // Whole records after the prefix; a partial one at the end is dropped by the division. With
    // two records and five stray bytes after the prefix the result is 2. The size test prevents
    // unsigned wrap-around when the file is shorter than its prefix.
    std::uint64_t RecordsInLog() const
    {
        const std::uint64_t size = m_log.FileSize();
        return size < m_prefix.size() ? 0 : (size - m_prefix.size()) / m_recordSize;
    }

    LogFileSource& m_log;
    SealCheck& m_check;
    PublicKey m_key{};
    // Signature of the last entry passed; all zero while the Start entry is checked.
    Signature m_previous{};
    Digest m_chain{};
    std::string m_prefix;
    std::string m_head;  // the file's first bytes, as many as the sealed header and information
    std::size_t m_recordSize = 1;
    // Records covered by the links accepted in the current chain, and so also the index of the
    // next record to check.
    std::uint64_t m_linked = 0;
    bool m_ended = false;
    bool m_everyLink;
};

bool Walk::Start(const SealEntry& entry, const std::optional<PublicKey>& expected,
                 const std::string& logName)
{
    StartBody start;
    // Only the two known record sizes pass, which also keeps RecordsInLog from dividing by zero.
    if (entry.type != EntryType::Start || !DecodeStart(entry.body, start) ||
        (start.recordSize != sizeof(LogRecord) && start.recordSize != sizeof(OctaveLogRecord))) {
        Altered("the seal is damaged");
        return false;
    }
    // The key comes from the entry itself. When the caller expects no particular key, the
    // signatures show only that the seal agrees with this one, and the fingerprint is what tells
    // whose it is. It is set before the checks so that a failed one still reports it.
    m_key = start.publicKey;
    m_check.fingerprint = KeyFingerprint(m_key);
    if (expected && *expected != m_key) {
        Altered("the log is sealed with another key (" + m_check.fingerprint + ")");
        return false;
    }
    // Chain and previous signature are still zero here, as an opening entry requires.
    if (!Signed(entry)) {
        Altered("the seal's signature does not hold");
        return false;
    }
    if (start.logName != logName) {
        Altered("the log was sealed as " + start.logName);
        return false;
    }
    m_prefix = start.prefix;
    m_recordSize = start.recordSize;
    // The log is read front to back, so these bytes are taken before any Link asks for records.
    // The second resize cuts the buffer to what was really read; CompareHeader treats a short one
    // as a difference.
    m_head.resize(
        static_cast<std::size_t>(std::min<std::uint64_t>(m_prefix.size(), m_log.FileSize())));
    m_head.resize(m_log.ReadStraight(m_head.data(), m_head.size()));
    return true;
}

// `available` of the block's records are at `records`, those after them are missing.
void Walk::LocateInBlock(const std::string& checks, const std::uint8_t* records,
                         std::uint64_t available)
{
    // A missing record counts as differing. With 120 records linked, 60 check bytes and only 10
    // records present that all match, the loop stops at i = 10 and names record 130.
    for (std::uint64_t i = 0; i < checks.size(); ++i) {
        const std::uint64_t index = m_linked + i;
        if (i >= available || RecordCheck(index, records + i * m_recordSize, m_recordSize) !=
                                  static_cast<std::uint8_t>(checks[i])) {
            m_check.firstBadRecord = index;
            return;
        }
    }
    // One byte can match by chance, and a link's signature can fail with every record unchanged;
    // the block's first record is named then.
    m_check.firstBadRecord = m_linked;  // the block differs as a whole
}

// Checks the block of records between the last link and this one. Counts may not fall, and there
// must be one check byte per new record: going from 120 to 180 needs 60. `signatureDue` is false
// for a link directly followed by another link.
bool Walk::Link(const SealEntry& entry, bool signatureDue)
{
    std::uint32_t count = 0;
    std::string checks;
    if (!DecodeCount(entry.body, count, checks) || count < m_linked ||
        checks.size() != count - m_linked) {
        Altered("the seal is damaged");
        m_check.firstBadRecord = m_linked;
        return false;
    }
    // The records come in file order: each link's block follows the one before.
    const std::uint64_t available = std::min<std::uint64_t>(
        count - m_linked, RecordsInLog() > m_linked ? RecordsInLog() - m_linked : 0);
    // Only the records that exist are asked for, so LocateInBlock can still compare the first part
    // of a block whose end was cut off.
    const std::uint8_t* block =
        available > 0 ? m_log.Next(static_cast<std::size_t>(available * m_recordSize)) : nullptr;
    // A link that adds no records is whole without any block.
    const bool whole = available == count - m_linked && (available == 0 || block != nullptr);
    const Digest before = m_chain;
    // The chain has to include this block before Signed runs, because the link's signature covers
    // it.
    if (whole) {
        m_chain = ExtendChain(m_chain, block, available * m_recordSize);
    }
    // An unchecked link lets a changed record pass for now, but the chain is then wrong and the
    // next signature checked fails. LocateInBlock sets firstBadRecord on every path, so the
    // message below can rely on it.
    if (!whole || ((signatureDue || m_everyLink) && !Signed(entry))) {
        m_chain = before;
        LocateInBlock(checks, block, block != nullptr ? available : 0);
        Altered("record " + std::to_string(*m_check.firstBadRecord) +
                " differs from what was sealed");
        return false;
    }
    m_linked = count;
    return true;
}

// The records the chain so far covered were rewritten; their old bytes are gone, so the change
// is checked against the chain it names, and the new chain starts from the first record.
bool Walk::Correction(const SealEntry& entry)
{
    CorrectionBody change;
    // The signature is checked against the chain named in the entry, since the walk cannot rebuild
    // the old one. The previous signature still ties the entry to its place in the seal.
    if (!DecodeCorrection(entry.body, change) ||
        !EntrySignatureHolds(entry, m_previous, change.chainBefore, m_key)) {
        return false;
    }
    // The same zero chain as at the start of a log, with record numbers beginning at 0 again.
    m_chain = Digest{};
    m_linked = 0;
    m_prefix = change.prefix;
    // The walk has its copy by now, so the list handed to the caller does not carry the header
    // bytes.
    change.prefix.clear();
    m_check.corrections.push_back(std::move(change));
    return true;
}

// Finds the first byte that differs from the sealed prefix. If the file ends inside the prefix,
// the loop stops where the file does and the field at that point is named: a 100-byte prefix
// against 40 matching bytes gives offset 40.
void Walk::CompareHeader()
{
    const std::size_t size = std::min(m_prefix.size(), m_head.size());
    std::size_t at = 0;
    while (at < size && m_prefix[at] == m_head[at]) {
        ++at;
    }
    if (at == m_prefix.size()) {
        return;
    }
    m_check.headerAltered = true;
    m_check.headerField = PrefixFieldAt(at);
    Altered("the " + m_check.headerField + " field differs from what was sealed");
}

void Walk::Run(const std::vector<SealEntry>& entries, const std::optional<PublicKey>& expected,
               const std::string& logName, bool sealTruncated)
{
    if (entries.empty() || !Start(entries[0], expected, logName)) {
        if (entries.empty()) {
            Altered("the seal is damaged");
        }
        return;
    }
    m_previous = entries[0].signature;
    // What was sealed before the last correction change covers records the change replaced:
    // only the changes themselves are checked there.
    std::size_t lastCorrection = 0;
    // Needs a pass of its own, because whether an entry is superseded depends on what comes after
    // it.
    for (std::size_t i = 1; i < entries.size(); ++i) {
        if (entries[i].type == EntryType::Correction) {
            lastCorrection = i;
        }
    }
    for (std::size_t i = 1; i < entries.size() && !m_ended; ++i) {
        const SealEntry& entry = entries[i];
        bool ok = true;
        if (entry.type == EntryType::Correction) {
            ok = Correction(entry);
        } else if (i < lastCorrection) {
            // superseded
        } else if (entry.type == EntryType::Link) {
            // In a run of three links followed by a Header entry only the third has its signature
            // checked here. A link at the very end of the seal is checked too, since no later
            // signature would cover it.
            ok = Link(entry, i + 1 == entries.size() || entries[i + 1].type != EntryType::Link);
        } else if (entry.type == EntryType::Header) {
            ok = Signed(entry) && DecodePrefix(entry.body, m_prefix);
        } else if (entry.type == EntryType::End) {
            std::uint32_t count = 0;
            std::string none;
            // The closing count must equal the records linked, so an End entry cannot stand for
            // more or fewer records than were walked.
            ok = Signed(entry) && DecodeCount(entry.body, count, none) && count == m_linked;
            m_ended = ok;
        } else {
            // A second Start entry ends up here.
            ok = false;
        }
        if (!ok) {
            // Link has already given its own reason and record; the other entry types fail without
            // one.
            if (m_check.verdict != SealVerdict::Altered) {
                Altered("the seal is damaged");
                // Past the last record (a damaged end mark) every record was checked: none is
                // named then.
                if (m_linked < RecordsInLog()) {
                    m_check.firstBadRecord = m_linked;
                }
            }
            TakeLastPrefix(entries, i + 1);
            break;
        }
        // Superseded entries pass on their signature as well: the next entry's signature covers
        // it, so skipping one here would make a sound correction fail.
        m_previous = entry.signature;
    }
    m_check.sealedRecords = m_linked;
    if (m_check.verdict == SealVerdict::Altered) {
        CompareHeader();
        return;
    }
    // Missing records were already caught in Link, so only a surplus is left to judge. With 185
    // records in the log and 180 linked, 5 are beyond the seal.
    const std::uint64_t inLog = RecordsInLog();
    const std::uint64_t beyond = inLog > m_linked ? inLog - m_linked : 0;
    // Starts as zeros because m_head may be shorter than the header; the copy takes only the bytes
    // there are.
    LogHeader header{};
    std::memcpy(&header, m_head.data(), std::min(sizeof header, m_head.size()));
    if (beyond > 0 && (m_ended || header.recordCount != 0 || sealTruncated)) {
        // Records after a closed seal, or a closed log whose seal stops early.
        m_check.firstBadRecord = m_linked;
        Altered(m_ended
                    ? "record " + std::to_string(m_linked) + " was added after the seal closed"
                    : "the seal ends before the log does, at record " + std::to_string(m_linked));
    }
    // This can still turn the verdict to Altered, so Intact is given only afterwards. A log still
    // open may have records beyond the last link; they are counted, not held against it.
    CompareHeader();
    if (m_check.verdict != SealVerdict::Altered) {
        m_check.verdict = SealVerdict::Intact;
        m_check.unsealedRecords = beyond;
        m_check.reason = beyond > 0 ? std::to_string(beyond) + " record(s) after the last seal"
                                    : "every record is sealed";
    }
}

// One decimal is kept, so a change from 0 to 1.5 reads "Leq correction 0.0 to 1.5 dB".
std::string CorrectionAmount(const char* what, double from, double to)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s correction %.1f to %.1f dB", what, from, to);
    return text;
}

}  // namespace

std::string VerdictLine(const SealCheck& check)
{
    switch (check.verdict) {
        case SealVerdict::Intact:
            return "Sealed: intact, key " + check.fingerprint +
                   (check.unsealedRecords > 0
                        ? ", " + std::to_string(check.unsealedRecords) +
                              (check.unsealedRecords == 1 ? " record" : " records") +
                              " after the last seal"
                        : std::string());
        case SealVerdict::Altered:
            // A record number takes precedence over the reason text, so a log with both a bad
            // record and a changed header is reported by its record.
            if (check.firstBadRecord) {
                return "Altered at record " + std::to_string(*check.firstBadRecord);
            }
            return "Altered: " + check.reason;
        case SealVerdict::Unsealed:
            break;
    }
    return "Not sealed";
}

std::string CorrectionNote(const CorrectionBody& change)
{
    const auto moment = static_cast<std::time_t>(change.utc);
    std::tm utc{};
    // The question mark remains when gmtime_r cannot represent the recorded time.
    char when[32] = "?";
    if (gmtime_r(&moment, &utc) != nullptr) {
        std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &utc);
    }
    std::string note = std::string("rewritten by a correction change at ") + when + " (UTC)";
    if (!change.program.empty()) {
        note += " by " + change.program;
    }
    return note + ": " + CorrectionAmount("Leq", change.oldLeqCorrection, change.newLeqCorrection) +
           ", " + CorrectionAmount("level", change.oldLevelCorrection, change.newLevelCorrection);
}

// Returns the last listed field that begins at or before the offset, which works only while the
// table stays in file order. Bytes between two listed fields count to the earlier one, and an
// offset before the first entry yields that first entry.
std::string PrefixFieldAt(std::size_t offset)
{
    const Field* found = &kPrefixFields[0];
    for (const Field& field : kPrefixFields) {
        if (field.offset <= offset) {
            found = &field;
        }
    }
    return (found->offset < sizeof(LogHeader) ? std::string("header ")
                                              : std::string("information ")) +
           found->name;
}

// False means the check could not be carried out. A missing, damaged or mismatching seal is a
// result: it returns true with the verdict in `check`.
bool VerifySeal(const std::string& logPath, const std::optional<PublicKey>& expectedKey,
                SealCheck& check, std::string& error)
{
    check = SealCheck{};
    if (sodium_init() < 0) {
        error = "the signing library cannot be started";
        return false;
    }
    struct stat status {};
    if (::stat(logPath.c_str(), &status) != 0) {
        error = logPath + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(status.st_mode)) {
        error = logPath + ": is not a regular file";
        return false;
    }
    std::string seal;
    std::string ignored;
    // A seal that is not a regular file or cannot be read is treated like an absent one.
    if (!IsRegularFile(SealPathOf(logPath)) ||
        !ReadRegularFile(SealPathOf(logPath), kMaxFileBytes, seal, ignored)) {
        check.verdict = SealVerdict::Unsealed;
        check.reason = "the log has no seal";
        return true;
    }
    std::vector<SealEntry> entries;
    bool truncated = false;
    if (!DecodeEntries(seal, entries, truncated)) {
        check.verdict = SealVerdict::Altered;
        check.reason = "the seal is damaged";
        return true;
    }
    // Only the file name is compared with the sealed one, so a log may move to another directory
    // together with its seal but may not be renamed.
    const std::string logName = std::filesystem::path(logPath).filename().string();
    // Take links at 60, 120 and 180 and a change in record 70. The first pass notices it only at
    // the last link, where the check bytes from 120 on all match, so it would name 120. The second
    // pass fails at the link to 120 and finds 70.
    for (const bool everyLink : {false, true}) {
        // Walked again link by link only when altered, for the first record that differs.
        LogFileSource log;
        // Opened anew for each pass, because a walk reads the log once from its beginning.
        if (!log.Open(logPath)) {
            error = logPath + ": " + std::strerror(errno);
            return false;
        }
        // Cleared between passes; otherwise the first pass's reason would stay and its corrections
        // would be listed twice.
        check = SealCheck{};
        Walk(log, check, everyLink).Run(entries, expectedKey, logName, truncated);
        if (check.verdict != SealVerdict::Altered) {
            break;
        }
    }
    return true;
}

}  // namespace quorvant::seal
