#pragma once

#include <map>
#include <mutex>
#include <ostream>
#include <streambuf>
#include <string>
#include <thread>

namespace quorvant::cli {

// Syslog priorities as the journal reads them from a line's "<N>" prefix.
enum class JournalPriority { Error = 3, Warning = 4, Notice = 5, Info = 6 };

// True when standard error is the service manager's stream to the journal: systemd names that
// stream's device and inode in JOURNAL_STREAM, and a redirected stderr no longer matches them.
bool StandardErrorIsJournal();

// Passes whole lines on to `target`, each with a priority prefix the journal turns into the
// message's priority; a line that already carries one keeps it. Each thread's line is gathered
// apart, so lines written from several threads at once never mix.
class CJournalLineBuffer : public std::streambuf {
public:
    CJournalLineBuffer(std::streambuf* target, JournalPriority defaultPriority);
    ~CJournalLineBuffer() override;

protected:
    int_type overflow(int_type character) override;
    std::streamsize xsputn(const char* text, std::streamsize count) override;
    int sync() override;

private:
    void Append(const char* text, std::streamsize count);
    void WriteLine(std::string_view line);

    std::streambuf* target_;
    std::string prefix_;
    std::mutex mutex_;
    std::map<std::thread::id, std::string> pending_;
};

// "<4>" when `stream` writes to the journal through a CJournalLineBuffer, else nothing: put in
// front of a line that is less than the stream's default priority.
std::string JournalPrefix(std::ostream& stream, JournalPriority priority);

}  // namespace quorvant::cli
