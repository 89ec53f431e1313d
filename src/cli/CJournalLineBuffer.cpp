/*
 * Gathers written text per thread and hands it to the target buffer one whole line at a time, each
 * with a priority prefix. Single characters arrive through overflow and strings through xsputn;
 * both meet in Append, which cuts out the finished lines for WriteLine. One mutex guards the
 * pending lines and the target.
 */
#include "cli/CJournalLineBuffer.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace quorvant::cli {

namespace {

std::string PrefixOf(JournalPriority priority)
{
    return "<" + std::to_string(static_cast<int>(priority)) + ">";
}

// Exactly one digit: "<4>text" counts, "<12>text" does not. The cast is needed because isdigit is
// undefined for negative char values.
bool HasPrefix(std::string_view line)
{
    return line.size() >= 3 && line[0] == '<' &&
           std::isdigit(static_cast<unsigned char>(line[1])) && line[2] == '>';
}

}  // namespace

bool StandardErrorIsJournal()
{
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (stream == nullptr) {
        return false;
    }
    // "8:12345" gives device 8 and inode 12345; a failed parse or fstat counts as no journal.
    unsigned long long device = 0;
    unsigned long long inode = 0;
    struct stat status {};
    return std::sscanf(stream, "%llu:%llu", &device, &inode) == 2 &&
           fstat(STDERR_FILENO, &status) == 0 && status.st_dev == device && status.st_ino == inode;
}

CJournalLineBuffer::CJournalLineBuffer(std::streambuf* target, JournalPriority defaultPriority)
    : target_(target), prefix_(PrefixOf(defaultPriority))
{
}

CJournalLineBuffer::~CJournalLineBuffer()
{
    // A last line without its newline is not lost.
    std::lock_guard lock(mutex_);
    for (const auto& [thread, line] : pending_) {
        WriteLine(line + "\n");
    }
    target_->pubsync();
}

CJournalLineBuffer::int_type CJournalLineBuffer::overflow(int_type character)
{
    if (traits_type::eq_int_type(character, traits_type::eof())) {
        return traits_type::not_eof(character);
    }
    const char text = traits_type::to_char_type(character);
    Append(&text, 1);
    return character;
}

std::streamsize CJournalLineBuffer::xsputn(const char* text, std::streamsize count)
{
    Append(text, count);
    return count;
}

int CJournalLineBuffer::sync()
{
    // Flushes the target only: an unfinished line stays pending until its newline or the
    // destructor.
    std::lock_guard lock(mutex_);
    return target_->pubsync();
}

void CJournalLineBuffer::Append(const char* text, std::streamsize count)
{
    std::lock_guard lock(mutex_);
    const auto mine = pending_.try_emplace(std::this_thread::get_id()).first;
    std::string& pending = mine->second;
    pending.append(text, static_cast<std::size_t>(count));
    // With "a\nb" pending, "a\n" goes out and "b" stays for this thread's next call.
    std::size_t start = 0;
    for (std::size_t end = pending.find('\n'); end != std::string::npos;
         end = pending.find('\n', start)) {
        WriteLine(std::string_view(pending).substr(start, end + 1 - start));
        start = end + 1;
    }
    pending.erase(0, start);
    // Without this the map would keep an entry for each thread that ever wrote.
    if (pending.empty()) {
        pending_.erase(mine);
    }
}

// The caller must hold mutex_.
void CJournalLineBuffer::WriteLine(std::string_view line)
{
    std::string whole = HasPrefix(line) ? std::string() : prefix_;
    whole += line;
    target_->sputn(whole.data(), static_cast<std::streamsize>(whole.size()));
}

std::string JournalPrefix(std::ostream& stream, JournalPriority priority)
{
    return dynamic_cast<CJournalLineBuffer*>(stream.rdbuf()) != nullptr ? PrefixOf(priority)
                                                                        : std::string();
}

}  // namespace quorvant::cli
