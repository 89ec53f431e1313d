#pragma once

#include <condition_variable>
#include <mutex>
#include <string>

namespace quorvant {

// A signalling object between threads. A manual-reset event stays signalled until `Reset` and
// releases every waiter; an auto-reset event releases one waiter and becomes unsignalled again.
class CEvent {
public:
    static constexpr int kSignalled = 0;
    static constexpr int kTimedOut = 258;
    // Kept for callers that test for it; an event built here always exists.
    static constexpr int kNoEvent = -1;
    static constexpr unsigned long kInfinite = 0xFFFFFFFFUL;

    // `name` may be null or empty. Every construction takes a new number from a process-wide
    // counter, so two events never share a name even when given the same one.
    explicit CEvent(const char* name = nullptr, bool manualReset = false,
                    bool initiallySignalled = false);
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    const std::string& Name() const { return m_name; }
    bool ManualReset() const { return m_manualReset; }

    bool Set();
    // Only a manual-reset event is reset; an auto-reset event clears itself when a waiter takes
    // the signal, so the call leaves it alone and returns false.
    bool Reset();
    // Returns kSignalled or kTimedOut. `ms` == kInfinite waits without limit.
    int Wait(unsigned long ms);

private:
    static std::string MakeName(const char* name);

    const std::string m_name;
    const bool m_manualReset;
    bool m_signalled;
    std::mutex m_mutex;
    std::condition_variable m_changed;
};

}  // namespace quorvant
