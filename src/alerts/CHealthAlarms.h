#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "alerts/AlarmMessage.h"
#include "limits/ClockJumpWatch.h"
#include "limits/DiskSpaceWatch.h"
#include "limits/MailFailureWatch.h"
#include "monitor/MonitorHealth.h"

namespace quorvant {

class CLeqData;

// A health alarm as it is to be told: the notice, whether its mail is in Swedish (an SP-INFO
// log's), and whether the engine has told the user of it already (the device and the log file).
struct HealthAlarm {
    HealthNotice notice;
    bool swedish = false;
    bool toldByEngine = false;
};

// The station's own health alarms, for the headless monitor and the window alike: the engine's
// spells of a silent device and of a log file not written, e-mails that keep failing, a clock
// that jumps and a disk that fills up at the rate the logs grow. Each change is handed to the
// teller, which says it and delivers it.
class CHealthAlarms {
public:
    struct Thresholds {
        MailFailureWatch::Thresholds mail;
        std::uint32_t clockJumpSeconds = 30;  // 0: not watched
        double diskHours = 24.0;              // 0: not watched
    };
    // Bytes free for the logs in a folder; none when it cannot be told.
    using FreeSpaceSource = std::function<std::optional<std::uint64_t>(const std::string& folder)>;
    // The wall clock and a forward-only one, in seconds.
    struct ClockReading {
        double wall = 0.0;
        double steady = 0.0;
    };
    using ClockSource = std::function<ClockReading()>;
    // The wall clock and the boot-time clock, which runs on through a suspend, so that waking
    // up is not taken for a jump.
    static ClockReading SystemClocks();
    // Called on the thread that saw the change: a mail failure comes from a sender's thread.
    using Teller = std::function<void(const HealthAlarm& alarm)>;

    CHealthAlarms(const Thresholds& thresholds, std::string station, Teller teller);

    // The real disk and clocks unless told otherwise.
    void SetFreeSpaceSource(FreeSpaceSource source) { m_freeSpace = std::move(source); }
    void SetClockSource(ClockSource source) { m_clock = std::move(source); }

    // After the log gained records (or another log began): the notices name it from now on, and
    // the disk's free space is held against the rate the run's logs grow. The caller holds the
    // log's lock, or is the only one who changes it.
    void Follow(const CLeqData& log);
    void OnHealthAlert(HealthAlert alert);
    // Every mail's attempt, the status mails' and the alarm mails' alike; safe from any thread.
    void MailFailed(const std::string& reason);
    void MailSent();
    // About once a second: the clock is compared, a spell of mail failures timed.
    void Tick();

    bool DiskAlarmOpen() const { return m_diskWatch.Open(); }
    bool MailAlarmOpen() const { return m_mailWatch.Open(); }

private:
    void Tell(const char* subject, const HealthChange& change, bool toldByEngine,
              std::optional<std::int64_t> shownTime = std::nullopt,
              std::optional<std::int64_t> expectedTime = std::nullopt);

    std::string m_station;
    Teller m_teller;
    FreeSpaceSource m_freeSpace;
    ClockSource m_clock;
    MailFailureWatch m_mailWatch;
    ClockJumpWatch m_clockWatch;
    DiskSpaceWatch m_diskWatch;
    // What a notice names of the log, kept for the senders' threads, which may raise one while
    // the next log begins.
    std::mutex m_logFactsLock;
    std::string m_logFile;
    bool m_swedish = false;
    std::string m_logPath;                 // of the log followed now
    std::uint32_t m_logStart = 0;          // its start time
    std::uint64_t m_earlierLogsBytes = 0;  // of the run's finished log files
    std::uint64_t m_logBytes = 0;          // of the one followed now
    std::size_t m_recordsSeen = 0;
};

}  // namespace quorvant
