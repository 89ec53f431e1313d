#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ScopedTimeZone.h"
#include "leq/CLeqData.h"

namespace quorvant::test {

// A private directory removed with the test.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "leqtest-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// A level log that tests can fill directly, the way the live recording does.
class TestLog : public CLeqData {
public:
    using CLeqData::AppendRecord;
    using CLeqData::MutableHeader;
    using CLeqData::MutableLogInfo;
    using CLeqData::MutableOctaveRecords;
    using CLeqData::MutableRecords;
    using CLeqData::MutableSpanSeries;

    // Appends a plain record with the values that matter to the statistics.
    void Add(std::uint32_t time, float intervalLeq, float duration = 1.0f, float sessionLeq = 0.0f,
             float maxLevel = 60.0f, float peak = 80.0f)
    {
        LogRecord record{};
        record.time = time;
        record.intervalLeq = intervalLeq;
        record.duration = duration;
        record.sessionLeq = sessionLeq;
        record.maxLevel = maxLevel;
        record.peak = peak;
        AppendRecord(record);
    }
};

}  // namespace quorvant::test
