/*
 * Sends the prepared log mail from a thread of its own and keeps count of what was sent and what
 * failed. PrepareMail fills the single mail slot, Wake signals the sender, and RunOnce then makes
 * one attempt through SendOnce on copies taken under the lock. A failure is recorded first, then
 * RetryLater waits on the sender thread and wakes it again. Listeners are called without the lock,
 * because reading the counters takes it.
 */
#include "mail/CEmailNotifier.h"

#include <ctime>
#include <fstream>
#include <iterator>

#include "mail/MailMessageBuilder.h"

namespace quorvant {

namespace {

// The file's whole contents as they are now; a live log goes on growing meanwhile, so the mail
// carries a snapshot rather than a file that changes while it is encoded.
bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

std::string FileNameOf(const std::string& path)
{
    const std::size_t separator = path.find_last_of("/\\");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

}  // namespace

CEmailNotifier::CEmailNotifier() : CEmailNotifier(Options{}) {}

CEmailNotifier::CEmailNotifier(Options options)
    : m_options(options), m_record(MakeDefaultEmailRecord())
{
    // Done while no sender thread exists yet, because libcurl's global setup is not guaranteed to
    // be thread-safe everywhere.
    CSmtpConnection::InitLibrary();
}

CEmailNotifier::~CEmailNotifier()
{
    StopSender();
}

bool CEmailNotifier::StartSender()
{
    // What an earlier StopSender left set has to be cleared before the thread starts, or RunOnce
    // would end at its first pass.
    m_ending = false;
    m_endEvent.Reset();
    m_cancel.Reset();
    return Start(kNormalPriorityIndex, 0, true);
}

void CEmailNotifier::StopSender()
{
    // The flag goes up before the events, so that a sender they wake already sees it. The cancel
    // breaks a running exchange, the end event a retry delay, and the mail event an idle wait.
    m_ending = true;
    m_cancel.Cancel();
    m_endEvent.Set();
    m_mailEvent.Set();
    StopAndWait();
}

bool CEmailNotifier::FinishSending(unsigned long waitMs, std::string& unsent)
{
    // The result is not needed: m_mailOutstanding tells below whether the mail went through, and
    // it is read once the sender has stopped.
    WaitUntilIdle(waitMs);
    StopSender();
    const std::lock_guard<std::mutex> lock(m_lock);
    unsent.clear();
    if (m_mailOutstanding) {
        unsent = "the mail with " + FileNameOf(m_attachment) + " was not sent: " +
                 (m_lastFailure.empty() ? std::string("it was never handed over") : m_lastFailure);
    }
    return unsent.empty();
}

void CEmailNotifier::SetSettings(const EmailRecord& record, const MailTransportSettings& transport)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_record = record;
    m_transport = transport;
}

CEmailNotifier::Counters CEmailNotifier::CurrentCounters() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return m_counters;
}

bool CEmailNotifier::WaitUntilIdle(unsigned long ms)
{
    std::unique_lock<std::mutex> lock(m_lock);
    // RetryLater sleeps while m_attempting is still true and Wake sets m_wakePending before that
    // ends, so a retry in waiting does not look idle.
    return m_idleChanged.wait_for(lock, std::chrono::milliseconds(ms),
                                  [this] { return !m_wakePending && !m_attempting; });
}

IMailWakeHook::Schedule CEmailNotifier::MailSchedule() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return {m_record.notificationsEnabled != 0, m_record.onlyWhenLogFinished != 0,
            m_record.sendIntervalSeconds};
}

void CEmailNotifier::PrepareMail(const std::string& logFileName)
{
    // Asked before the lock is taken, so a slow source does not hold up the sender or a reader of
    // the counters.
    const MailLogFacts facts = m_logFacts ? m_logFacts() : MailLogFacts{};
    const std::lock_guard<std::mutex> lock(m_lock);
    // A new mail takes the slot of the one before it and gets a retry of its own.
    m_retry = 0;
    m_attachment = logFileName;
    m_facts = facts;
}

void CEmailNotifier::Wake()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_wakePending = true;
        m_mailOutstanding = !m_attachment.empty();
    }
    m_mailEvent.Set();
}

void CEmailNotifier::ResetCounters()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_counters = {};
    }
    ShowCounters();
}

bool CEmailNotifier::RunOnce()
{
    m_mailEvent.Wait(CEvent::kInfinite);
    // Reset before the attempt, so a Wake during it sets the event again and leads to another
    // pass; several wakes before this point become one attempt.
    m_mailEvent.Reset();
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_wakePending = false;
        m_attempting = !m_ending;
    }
    if (m_ending) {
        // Whoever sits in WaitUntilIdle is let go here too, since no further attempt will follow.
        m_idleChanged.notify_all();
        return false;
    }
    SendOnce();
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_attempting = false;
    }
    m_idleChanged.notify_all();
    return true;
}

CEmailNotifier::Attempt CEmailNotifier::TakeAttempt()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    return {m_record, m_transport, m_attachment, m_facts};
}

void CEmailNotifier::SendOnce()
{
    const Attempt attempt = TakeAttempt();
    if (attempt.attachment.empty()) {
        EndAttempt();
        return;
    }
    SetBusy(true);
    MailMessage mail = BuildMail(attempt.record, attempt.facts, std::time(nullptr));
    if (attempt.record.attachLogFile != 0) {
        mail.hasAttachment = true;
        mail.attachmentName = FileNameOf(attempt.attachment);
        if (!ReadWholeFile(attempt.attachment, mail.attachmentBytes)) {
            // One more attempt, and no more until the next mail is prepared: the file will
            // hardly come back by itself.
            CountFailure("the log file " + attempt.attachment + " could not be read");
            // Returning without EndAttempt keeps m_retry at 1, so a second failed read finds it
            // raised and asks for nothing more.
            RetryLater();
            SetBusy(false);
            return;
        }
    }
    const SmtpServer server = MakeSmtpServer(attempt.record, attempt.transport, true);
    const SmtpOutcome outcome =
        CSmtpConnection(
            server, [this] { return m_ending.load(); }, m_options.deadlines, &m_cancel)
            .Send(mail);
    if (outcome.Ok()) {
        CountSent();
    } else {
        CountFailure(outcome.reason);
        // A broken-off mail counts as failed but is not retried, since only the program's ending
        // brings it about.
        if (outcome.kind != SmtpOutcome::Kind::Aborted) {
            RetryLater();
        }
    }
    SetBusy(false);
    // EndAttempt sets m_retry back to 0 after every exchange with the server, so each server
    // failure counts as a first one and is tried again.
    EndAttempt();
}

void CEmailNotifier::CountSent()
{
    const std::lock_guard<std::mutex> lock(m_lock);
    ++m_counters.sent;
    m_mailOutstanding = false;
}

void CEmailNotifier::CountFailure(const std::string& reason)
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        ++m_counters.failed;
        m_lastFailure = reason;
    }
    ShowCounters();
    if (m_failureListener) {
        m_failureListener(reason);
    }
}

void CEmailNotifier::RetryLater()
{
    bool first = false;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        first = m_retry++ == 0;
    }
    // The delay is a wait on the end event, so StopSender cuts it short and no new wake follows.
    if (!first || m_endEvent.Wait(m_options.retryDelayMs) == CEvent::kSignalled) {
        return;
    }
    Wake();
}

void CEmailNotifier::EndAttempt()
{
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_retry = 0;
    }
    ShowCounters();
}

void CEmailNotifier::ShowCounters()
{
    if (m_countersListener) {
        m_countersListener(CurrentCounters());
    }
}

void CEmailNotifier::SetBusy(bool busy)
{
    if (m_busyListener) {
        m_busyListener(busy);
    }
}

}  // namespace quorvant
