#include "core/AtomicFileStream.h"

#include <streambuf>
#include <vector>

#include "core/AtomicFile.h"

namespace quorvant {

namespace {

// The stream's bytes go to the temporary file a block at a time; the first failed write is
// kept, so that nothing is renamed over the target afterwards.
class AtomicFileBuffer : public std::streambuf {
public:
    explicit AtomicFileBuffer(AtomicFile& file) : m_file(file), m_block(kBlockBytes)
    {
        setp(m_block.data(), m_block.data() + m_block.size());
    }
    bool Failed() const { return m_failed; }

protected:
    int_type overflow(int_type ch) override
    {
        if (!Drain()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    static constexpr std::size_t kBlockBytes = 1 << 20;

    bool Drain()
    {
        const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
        m_failed = m_failed || (size > 0 && !m_file.Write(pbase(), size));
        setp(m_block.data(), m_block.data() + m_block.size());
        return !m_failed;
    }

    AtomicFile& m_file;
    std::vector<char> m_block;
    bool m_failed = false;
};

}  // namespace

bool ReplaceFileByStream(const std::string& path, const std::function<bool(std::ostream&)>& write)
{
    AtomicFile file;
    if (!file.Begin(path, nullptr)) {
        return false;
    }
    AtomicFileBuffer buffer(file);
    std::ostream out(&buffer);
    if (!write(out) || !out.flush() || buffer.Failed()) {
        return false;  // the temporary file goes with `file`
    }
    std::FILE* written = file.Commit(false);
    return written != nullptr && std::fclose(written) == 0;
}

}  // namespace quorvant
