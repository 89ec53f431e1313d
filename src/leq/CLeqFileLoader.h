#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "leq/CRollingSeriesBuilder.h"
#include "leq/LogFileSource.h"
#include "leq/LogRecordReaders.h"
#include "leq/RecordList.h"

namespace quorvant {

class CLeqData;

// Reads a .leq file of any version into a level log and brings it to the current form. The
// version decides the header form, the information block and the record reader; everything
// after the records (period and rolling series, extremes) is the same for all versions.
class CLeqFileLoader {
public:
    explicit CLeqFileLoader(CLeqData& log) : m_log(log) {}

    bool Load(const std::string& path, bool& noData);

private:
    bool LoadFile(const std::string& path, bool& noData);
    bool ReadHeader();
    bool ReadInformation();
    bool ReadRecords();
    template <class Reader>
    bool ReadRecordsWith(const Reader& reader, RecordList<typename Reader::Record>& records);
    template <class Reader>
    bool ReadStoredForm(const Reader& reader, RecordList<typename Reader::Record>& records,
                        record_readers::ReadContext& context);
    template <class Reader>
    std::size_t KeepAccepted(const Reader& reader, typename Reader::Record* records,
                             std::size_t kept, const typename Reader::Record* piece,
                             std::size_t count, record_readers::ReadContext& context);
    std::size_t ExpectedRecordCount(std::size_t recordSize) const;
    // Whether the log's rolling series and period values are derived from its records.
    bool DerivesRollingSeries() const;
    // The series built as the records are read, begun for a log that derives them: what to do
    // each time more records are in place, or nothing.
    template <class Record>
    std::function<void(std::size_t)> BeginLoadingBuild(RecordList<Record>& records);
    bool FinishLoadingBuild();
    void DeriveSeries();
    void DeriveBritishIndustrialBands();
    void EmptyLog();

    CLeqData& m_log;
    LogFileSource m_source;
    std::size_t m_dataOffset = 0;  // where the records start in the file
    bool m_started = false;        // the log was emptied: a failure must not leave it half filled
    std::unique_ptr<CRollingSeriesBuilder::LoadingBuild<LogRecord>> m_loadingBuild;
    std::unique_ptr<CRollingSeriesBuilder::LoadingBuild<OctaveLogRecord>> m_octaveLoadingBuild;
    std::unique_ptr<CRollingSeriesBuilder::LoadingBands> m_loadingBands;
};

}  // namespace quorvant
