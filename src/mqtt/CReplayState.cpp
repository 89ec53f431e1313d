/*
 * Keeps the list of log files with their acknowledged record counts and stores it as one JSON
 * object. Load fills the list from the file, Track, FindById and Forget work on it in memory, and
 * nothing reaches the disk until Save is called. The list's order is the age of its entries, and
 * saving and loading preserve it. There is no locking here, so callers must keep to one thread or
 * lock themselves.
 */
#include "mqtt/CReplayState.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "core/AtomicFile.h"
#include "core/JsonObject.h"
#include "core/RegularFile.h"
#include "limits/JsonReader.h"

namespace quorvant::mqtt {

namespace {

constexpr std::size_t kMaxStateBytes = 1 << 20;
// Save writes this and Load insists on it, so changing it makes existing state files be refused
// and their counts start again from nothing.
constexpr const char* kFormat = "quorvant-mqtt-replay-1";

bool Fail(std::string* why, const std::string& text)
{
    if (why != nullptr) {
        *why = text;
    }
    return false;
}

// JSON numbers arrive as doubles. The limit of 9.0e15 lies below 2^53, where whole numbers are
// still exact, so the cast loses nothing; -1 and 2.5 are refused. `log` is written only after all
// checks have passed.
bool ReadLog(const JsonValue& item, CReplayState::Log* log)
{
    const JsonValue* id = item.Member("log_id");
    const JsonValue* path = item.Member("file");
    const JsonValue* acked = item.Member("acked");
    if (id == nullptr || path == nullptr || acked == nullptr ||
        id->kind != JsonValue::Kind::String || path->kind != JsonValue::Kind::String ||
        acked->kind != JsonValue::Kind::Number || acked->number < 0 || acked->number > 9.0e15 ||
        std::floor(acked->number) != acked->number || path->text.empty()) {
        return false;
    }
    log->logId = id->text;
    log->path = path->text;
    log->acked = static_cast<std::uint64_t>(acked->number);
    return true;
}

}  // namespace

bool CReplayState::Load(std::string* why)
{
    m_logs.clear();
    std::error_code missing;
    if (!std::filesystem::exists(m_file, missing)) {
        return true;
    }
    std::string text;
    std::string error;
    if (!ReadRegularFile(m_file, kMaxStateBytes, text, error)) {
        return Fail(why, "the MQTT replay state " + m_file + " cannot be read: " + error);
    }
    JsonValue root;
    if (!ParseJson(text, root, error)) {
        return Fail(why, "the MQTT replay state " + m_file + " is damaged (" + error +
                             "); publishing starts afresh");
    }
    const JsonValue* format = root.Member("format");
    const JsonValue* logs = root.Member("logs");
    if (format == nullptr || format->text != kFormat || logs == nullptr ||
        logs->kind != JsonValue::Kind::Array) {
        return Fail(why, "the MQTT replay state " + m_file +
                             " is not one this program wrote; publishing starts afresh");
    }
    for (const JsonValue& item : logs->items) {
        Log log;
        if (!ReadLog(item, &log)) {
            // One bad entry discards those read before it too: if the third of five is damaged,
            // none is kept. Lower counts only cause records to be sent again.
            m_logs.clear();
            return Fail(why, "the MQTT replay state " + m_file +
                                 " has a damaged entry; publishing starts afresh");
        }
        m_logs.push_back(log);
    }
    return true;
}

bool CReplayState::Save(std::string* why) const
{
    std::string logs = "[";
    for (const Log& log : m_logs) {
        // More than the opening bracket means an entry is already there, so the comma goes between
        // entries and an empty list stays "[]".
        if (logs.size() > 1) {
            logs += ',';
        }
        logs += JsonObject()
                    .Add("log_id", log.logId)
                    .Add("file", log.path)
                    .Add("acked", static_cast<std::int64_t>(log.acked))
                    .Text();
    }
    logs += "]";
    const std::string text =
        JsonObject().Add("format", std::string_view(kFormat)).AddRaw("logs", logs).Text() + "\n";
    if (!ReplaceFileContents(m_file, text.data(), text.size())) {
        return Fail(
            why, "the MQTT replay state " + m_file + " cannot be written: " + std::strerror(errno));
    }
    return true;
}

// The returned reference points into the vector, so another Track, a Forget or a Load can
// invalidate it.
CReplayState::Log& CReplayState::Track(const std::string& logId, const std::string& path)
{
    for (Log& log : m_logs) {
        if (log.logId == logId && log.path == path) {
            return log;
        }
    }
    // The same path under another id is a different log, and the old count says nothing about its
    // records. Dropping it first also means that replacing an entry in a full list pushes out no
    // other.
    m_logs.erase(std::remove_if(m_logs.begin(), m_logs.end(),
                                [&](const Log& log) { return log.path == path; }),
                 m_logs.end());
    if (m_logs.size() >= kMaxLogs) {
        // The front is the oldest: with 64 entries held, a log on a new path removes the first and
        // is added at the end.
        m_logs.erase(m_logs.begin());
    }
    m_logs.push_back({logId, path, 0});
    return m_logs.back();
}

// Track can hold one id under two paths; the older entry is then the one found, while Forget
// removes both.
CReplayState::Log* CReplayState::FindById(const std::string& logId)
{
    for (Log& log : m_logs) {
        if (log.logId == logId) {
            return &log;
        }
    }
    return nullptr;
}

void CReplayState::Forget(const std::string& logId)
{
    m_logs.erase(std::remove_if(m_logs.begin(), m_logs.end(),
                                [&](const Log& log) { return log.logId == logId; }),
                 m_logs.end());
}

}  // namespace quorvant::mqtt
