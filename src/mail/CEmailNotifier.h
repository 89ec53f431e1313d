#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "core/CEvent.h"
#include "core/CThread.h"
#include "mail/CSmtpConnection.h"
#include "mail/MailMessage.h"
#include "mail/SmtpServer.h"
#include "monitor/IMailWakeHook.h"
#include "settings/EmailRecord.h"
#include "settings/MailTransportSettings.h"

namespace quorvant {

// The e-mail notifier: the engine's mail hook and the sender thread behind it. The engine (on
// the user-interface thread) names the log file and wakes the sender; the sender copies the
// settings, builds the mail with the log attached and hands it to the SMTP server on a
// connection of its own, so the user interface never waits for the server. A failed mail is
// tried again 5 s later until one goes through.
class CEmailNotifier : public IMailWakeHook, private CThread {
public:
    struct Counters {
        std::uint32_t sent = 0;
        std::uint32_t failed = 0;
    };
    // Called on the sender thread (and on the caller's thread for ResetCounters); a window must
    // pass the call on to its own thread.
    using CountersListener = std::function<void(Counters)>;
    // True while a mail is being handed over.
    using BusyListener = std::function<void(bool)>;
    // The guideline, event and place of the current log; asked on the engine's thread.
    using LogFactsSource = std::function<MailLogFacts()>;
    // Told the reason of every failed attempt (one line).
    using FailureListener = std::function<void(const std::string&)>;

    struct Options {
        unsigned long retryDelayMs = 5000;
        SmtpDeadlines deadlines;
    };
    // How long the program, when it ends, waits for a mail that is due or being handed over:
    // long enough for a quick retry, short enough for a logout.
    static constexpr unsigned long kShutdownMailWaitMs = 8000;

    CEmailNotifier();
    explicit CEmailNotifier(Options options);
    ~CEmailNotifier() override;

    // Starts the sender thread; false when it could not be started.
    bool StartSender();
    // Ends the sender, breaking off a mail in progress at once.
    void StopSender();
    // Gives a mail that is due or being handed over up to `waitMs`, then ends the sender. False
    // when the last mail was not sent; `unsent` then names it and says why.
    bool FinishSending(unsigned long waitMs, std::string& unsent);

    void SetSettings(const EmailRecord& record, const MailTransportSettings& transport);
    void SetLogFactsSource(LogFactsSource source) { m_logFacts = std::move(source); }
    void SetCountersListener(CountersListener listener)
    {
        m_countersListener = std::move(listener);
    }
    void SetBusyListener(BusyListener listener) { m_busyListener = std::move(listener); }
    void SetFailureListener(FailureListener listener) { m_failureListener = std::move(listener); }

    Counters CurrentCounters() const;
    // Waits until no mail waits to be sent, is being sent or waits for its retry; false when
    // `ms` passed first.
    bool WaitUntilIdle(unsigned long ms);

    // IMailWakeHook, on the engine's thread.
    Schedule MailSchedule() const override;
    void PrepareMail(const std::string& logFileName) override;
    void Wake() override;
    void ResetCounters() override;

private:
    // What one attempt works with, copied under the lock.
    struct Attempt {
        EmailRecord record{};
        MailTransportSettings transport;
        std::string attachment;
        MailLogFacts facts;
    };

    bool RunOnce() override;
    void SendOnce();
    Attempt TakeAttempt();
    SmtpOutcome Deliver(const Attempt& attempt);
    void CountFailure(const std::string& reason);
    void CountSent();
    // The retry counter goes up; the first failure of a series asks for another attempt later.
    void RetryLater();
    void EndAttempt();
    void ShowCounters();
    void SetBusy(bool busy);

    const Options m_options;
    mutable std::mutex m_lock;
    std::condition_variable m_idleChanged;
    EmailRecord m_record;
    MailTransportSettings m_transport;
    std::string m_attachment;
    MailLogFacts m_facts;
    Counters m_counters;
    std::uint32_t m_retry = 0;
    bool m_mailOutstanding = false;  // woken for a mail that has not gone through yet
    std::string m_lastFailure;
    bool m_wakePending = false;
    bool m_attempting = false;
    std::atomic<bool> m_ending{false};

    CEvent m_mailEvent{"QuorvMailEvent", true, false};
    CEvent m_endEvent{nullptr, true, false};
    SmtpCancel m_cancel;
    LogFactsSource m_logFacts;
    CountersListener m_countersListener;
    BusyListener m_busyListener;
    FailureListener m_failureListener;
};

}  // namespace quorvant
