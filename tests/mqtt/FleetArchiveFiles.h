#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "leq/LogHeader.h"
#include "leq/LogInfoRecord.h"
#include "mqtt/MqttNames.h"
#include "mqtt/StationLogFile.h"

namespace quorvant::test {

// Header and log information, before the first record of a level log.
inline constexpr std::size_t kLogHeaderBytes = sizeof(LogHeader) + sizeof(LogInfoRecord);

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Whole records in a level log, a station's or an archive's; 0 when it cannot be read (yet).
inline std::uint64_t RecordsIn(const std::string& path)
{
    mqtt::StationLogFile file;
    std::string why;
    std::uint64_t count = 0;
    return file.Open(path, &why) && file.CountRecords(&count, &why) ? count : 0;
}

// Where a fleet archive keeps a log: ARCHIVE/<station>/<log id>.leq.
inline std::string ArchiveFile(const std::string& archive, const std::string& station,
                               const std::string& logId)
{
    return (std::filesystem::path(archive) / station / (logId + ".leq")).string();
}

// ... the log a station writes at `stationLog`; empty while that file cannot be read.
inline std::string ArchiveFileOf(const std::string& archive, const std::string& station,
                                 const std::string& stationLog)
{
    mqtt::StationLogFile file;
    std::string why;
    if (!file.Open(stationLog, &why)) {
        return {};
    }
    return ArchiveFile(archive, station, MakeLogId(file.Header().startTime, file.BaseName()));
}

// Whether the archive's copy holds exactly the records of the station's file, as stored, in
// index order, each once (the headers differ only in what the writers keep up to date).
inline bool SameRecords(const std::string& stationLog, const std::string& archived)
{
    const std::string station = ReadAll(stationLog);
    const std::string archive = ReadAll(archived);
    return station.size() > kLogHeaderBytes && archive.size() == station.size() &&
           archive.compare(kLogHeaderBytes, std::string::npos, station, kLogHeaderBytes) == 0;
}

}  // namespace quorvant::test
