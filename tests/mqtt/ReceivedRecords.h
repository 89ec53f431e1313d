#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "MessageCollector.h"
#include "mqtt/MqttNames.h"
#include "mqtt/RecordMessage.h"
#include "mqtt/StationLogFile.h"

// What a subscriber received of a station's .leq file, held against the file itself.
namespace quorvant::test {

using mqtt::StationLogFile;

inline std::uint64_t RecordsIn(const std::string& path)
{
    StationLogFile file;
    std::string why;
    std::uint64_t count = 0;
    EXPECT_TRUE(file.Open(path, &why)) << why;
    EXPECT_TRUE(file.CountRecords(&count, &why)) << why;
    return count;
}

// The records received for the log at `path`, by index (a replay may bring one twice).
inline std::map<std::uint64_t, std::vector<RecordMessage>> ReceivedFor(
    const std::vector<MessageCollector::Message>& messages, const std::string& path)
{
    StationLogFile file;
    std::string why;
    EXPECT_TRUE(file.Open(path, &why)) << why;
    const std::string logId = MakeLogId(file.Header().startTime, file.BaseName());
    std::map<std::uint64_t, std::vector<RecordMessage>> byIndex;
    for (const auto& message : messages) {
        RecordMessage record;
        if (message.topic.ends_with("/record") &&
            DecodeRecordMessage(message.payload, &record, &why) && record.logId == logId) {
            byIndex[record.index].push_back(record);
        }
    }
    return byIndex;
}

// Every record of the file arrived, byte for byte, first arrivals in index order.
inline void ExpectWholeLog(const std::vector<MessageCollector::Message>& messages,
                           const std::string& path)
{
    const auto byIndex = ReceivedFor(messages, path);
    const std::uint64_t count = RecordsIn(path);
    ASSERT_GT(count, 0u);
    EXPECT_EQ(byIndex.size(), count) << path;
    StationLogFile file;
    std::string why;
    ASSERT_TRUE(file.Open(path, &why));
    for (std::uint64_t i = 0; i < count; ++i) {
        const auto found = byIndex.find(i);
        ASSERT_NE(found, byIndex.end()) << "record " << i << " of " << path << " never arrived";
        std::string bytes;
        ASSERT_TRUE(file.ReadRecord(i, &bytes, &why));
        EXPECT_EQ(found->second.front().raw, bytes) << "record " << i;
    }
    // First arrivals in order: the n-th new index seen is n.
    std::uint64_t expected = 0;
    std::set<std::uint64_t> seen;
    const std::string logId = MakeLogId(file.Header().startTime, file.BaseName());
    for (const auto& message : messages) {
        RecordMessage record;
        if (message.topic.ends_with("/record") &&
            DecodeRecordMessage(message.payload, &record, &why) && record.logId == logId &&
            seen.insert(record.index).second) {
            EXPECT_EQ(record.index, expected++) << "out of order in " << path;
        }
    }
}

}  // namespace quorvant::test
