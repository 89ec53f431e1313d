#include "leq/CLeqFileWriter.h"

namespace quorvant {

CLeqFileWriter::~CLeqFileWriter()
{
    Close();
}

bool CLeqFileWriter::Create(const std::string& path, const LogHeader& header,
                            const LogInfoRecord& info)
{
    Close();
    m_file = std::fopen(path.c_str(), "wb");
    if (m_file == nullptr) {
        return false;
    }
    return WriteStart(header, info) && Flush();
}

bool CLeqFileWriter::Append(const LogRecord& record)
{
    return WriteBytes(&record, sizeof record) && Flush();
}

bool CLeqFileWriter::Append(const OctaveLogRecord& record)
{
    return WriteBytes(&record, sizeof record) && Flush();
}

bool CLeqFileWriter::RewriteHeaderAndInfo(const LogHeader& header, const LogInfoRecord& info)
{
    if (m_file == nullptr || std::fseek(m_file, 0, SEEK_SET) != 0) {
        return false;
    }
    const bool written = WriteStart(header, info) && Flush();
    return std::fseek(m_file, 0, SEEK_END) == 0 && written;
}

bool CLeqFileWriter::RewriteAll(const LogHeader& header, const LogInfoRecord& info,
                                const std::vector<LogRecord>& records)
{
    return RewriteAllRecords(header, info, records);
}

bool CLeqFileWriter::RewriteAll(const LogHeader& header, const LogInfoRecord& info,
                                const std::vector<OctaveLogRecord>& records)
{
    return RewriteAllRecords(header, info, records);
}

template <class Record>
bool CLeqFileWriter::RewriteAllRecords(const LogHeader& header, const LogInfoRecord& info,
                                       const std::vector<Record>& records)
{
    if (m_file == nullptr || std::fseek(m_file, 0, SEEK_SET) != 0) {
        return false;
    }
    if (!WriteStart(header, info) || !WriteBytes(records.data(), records.size() * sizeof(Record))) {
        return false;
    }
    return Flush();
}

bool CLeqFileWriter::Close()
{
    if (m_file == nullptr) {
        return true;
    }
    const bool flushed = std::fflush(m_file) == 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return flushed && closed;
}

bool CLeqFileWriter::WriteBytes(const void* bytes, std::size_t size)
{
    return m_file != nullptr && std::fwrite(bytes, 1, size, m_file) == size;
}

bool CLeqFileWriter::WriteStart(const LogHeader& header, const LogInfoRecord& info)
{
    return WriteBytes(&header, sizeof header) && WriteBytes(&info, sizeof info);
}

bool CLeqFileWriter::Flush()
{
    return m_file != nullptr && std::fflush(m_file) == 0;
}

}  // namespace quorvant
