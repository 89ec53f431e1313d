// How fast and how surely an alarm reaches a webhook on loopback. First, 100 alarms opened (and
// closed) by records through a live profile, one record every 100 ms: the time from the record
// that opens an alarm to the receiver holding its request, at the 95th percentile, against one
// record interval of a second and half a second more. Then a receiver that is dead for ten
// minutes (--dead-seconds shortens it) while alarms keep coming and the sender is restarted
// halfway: once it returns, every alarm must arrive exactly once. One run, the verdicts printed;
// the exit status tells whether both were met.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "WebhookReceiver.h"
#include "alerts/AlarmMessage.h"
#include "alerts/CAlarmChannels.h"
#include "leq/LogHeader.h"
#include "leq/LogRecord.h"
#include "limits/CLiveLimits.h"
#include "limits/LimitRecord.h"

namespace {

using namespace quorvant;

constexpr const char* kSecret = "bench-secret-of-thirty-two-bytes";
constexpr std::size_t kAlarms = 100;
constexpr double kIntervalSeconds = 1.0;
constexpr double kGraceSeconds = 0.5;
constexpr auto kRecordPace = std::chrono::milliseconds(100);
// After the receiver returns, the sender's longest pause between tries and some room.
constexpr int kReturnWaitSeconds = 90;

double WallNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The number of `"key":` in a body as posted or in a receiver's line (a space after the colon).
double NumberAfter(const std::string& text, const char* key)
{
    const std::string marker = std::string("\"") + key + "\":";
    const std::size_t at = text.find(marker);
    return at == std::string::npos ? -1.0 : std::atof(text.c_str() + at + marker.size());
}

// One record-kind rule: a loud record opens its alarm, a quiet one closes it.
class AlarmSource {
public:
    AlarmSource()
    {
        LimitRule rule;
        rule.name = "LAFmax";
        rule.metric = LimitMetric::Lmax;
        rule.levels.limit = 100.0;
        m_profile.name = "bench";
        m_profile.rules = {rule};
        m_header.startTime = 1797710400;
        m_header.weighting = kWeightingA;
        m_limits = std::make_unique<CLiveLimits>(m_profile, LimitFactsOf(m_header), 0);
    }

    // The next record, loud or quiet; the alarm changes it brought as webhook bodies.
    std::vector<std::pair<AlarmEvent::Kind, std::string>> Next(bool loud)
    {
        LogRecord record{};
        record.time = ++m_time;
        record.duration = static_cast<float>(kIntervalSeconds);
        record.level = record.intervalLeq = 90.0f;
        record.maxLevel = loud ? 105.0f : 90.0f;
        std::vector<std::pair<AlarmEvent::Kind, std::string>> bodies;
        for (AlarmEvent& event : m_limits->Add(LimitRecordOf(m_header, record))) {
            AlarmNotice notice;
            notice.station = "bench";
            notice.profile = m_profile.name;
            notice.logFile = "bench.leq";
            notice.absoluteTime = m_header.startTime + record.time;
            const AlarmEvent::Kind kind = event.kind;
            notice.event = std::move(event);
            bodies.emplace_back(kind, AlarmJson(notice));
        }
        return bodies;
    }

private:
    LimitProfile m_profile;
    LogHeader m_header{};
    std::unique_ptr<CLiveLimits> m_limits;
    std::uint32_t m_time = 0;
};

std::unique_ptr<CAlarmChannels> StartChannels(int port, const std::string& queue)
{
    auto channels = std::make_unique<CAlarmChannels>([](const char*, const std::string&) {});
    std::string error;
    const WebhookTarget target{"http://127.0.0.1:" + std::to_string(port) + "/", kSecret, {}};
    if (!channels->Start(target, nullptr, queue, error)) {
        std::fprintf(stderr, "the webhook channel does not start: %s\n", error.c_str());
        return nullptr;
    }
    return channels;
}

bool Deliver(CAlarmChannels& channels, const std::string& body)
{
    std::string error;
    if (!channels.Deliver(body, {}, error)) {
        std::fprintf(stderr, "an alarm could not be queued: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool Report(const char* name, double value, double target, const std::string& meaning)
{
    const bool met = value <= target;
    std::printf("ratio %-40s %10.6f (target <= %g) %s  %s\n", name, value, target,
                met ? "MET" : "MISSED", meaning.c_str());
    return met;
}

// Opens kAlarms alarms with the receiver up; the opening record's moment against the request's.
bool LatencyRun(const std::filesystem::path& dir)
{
    const std::string received = (dir / "latency.jsonl").string();
    test::Receiver receiver(0, kSecret, received);
    std::unique_ptr<CAlarmChannels> channels =
        receiver.Port() > 0 ? StartChannels(receiver.Port(), (dir / "latency-queue").string())
                            : nullptr;
    if (!channels) {
        return false;
    }
    AlarmSource source;
    std::map<long, double> openedAt;  // by record time
    for (std::size_t record = 0; record < 2 * kAlarms; ++record) {
        for (const auto& [kind, body] : source.Next(record % 2 == 0)) {
            if (kind == AlarmEvent::Kind::Opened) {
                openedAt[static_cast<long>(NumberAfter(body, "record_time"))] = WallNow();
            }
            if (!Deliver(*channels, body)) {
                return false;
            }
        }
        std::this_thread::sleep_for(kRecordPace);
    }
    const std::vector<std::string> lines = test::AwaitLines(received, 2 * kAlarms, 30);
    channels->Finish();
    std::vector<double> latencies;
    for (const std::string& line : lines) {
        const auto opened = openedAt.find(static_cast<long>(NumberAfter(line, "record_time")));
        if (line.find("\"event\": \"opened\"") != std::string::npos && opened != openedAt.end()) {
            latencies.push_back(NumberAfter(line, "received") - opened->second);
        }
    }
    if (latencies.size() != kAlarms) {
        std::printf("only %zu of %zu opened alarms arrived\n", latencies.size(), kAlarms);
        return false;
    }
    std::sort(latencies.begin(), latencies.end());
    const double p95 = latencies[latencies.size() * 95 / 100 - 1];
    std::printf("alarm open -> request received: median %.1f ms, p95 %.1f ms, max %.1f ms\n",
                latencies[latencies.size() / 2] * 1e3, p95 * 1e3, latencies.back() * 1e3);
    return Report("AlarmToWebhookP95 / (Interval + 500 ms)",
                  p95 / (kIntervalSeconds + kGraceSeconds), 1.0,
                  "100 alarms on loopback, one record every 100 ms");
}

// A free loopback port, found by a receiver that is then stopped.
int DeadPort(const std::filesystem::path& dir)
{
    test::Receiver probe(0, kSecret, (dir / "probe.jsonl").string());
    return probe.Port();
}

// Alarms raised while nobody listens, the sender restarted halfway; then the receiver returns.
bool DeadReceiverRun(const std::filesystem::path& dir, int deadSeconds)
{
    const int port = DeadPort(dir);
    const std::string queue = (dir / "dead-queue").string();
    std::unique_ptr<CAlarmChannels> channels = port > 0 ? StartChannels(port, queue) : nullptr;
    if (!channels) {
        return false;
    }
    constexpr int kChanges = 40;
    AlarmSource source;
    std::map<long, int> raised;  // by record time: the changes that must arrive once
    const auto start = std::chrono::steady_clock::now();
    for (int change = 0; change < kChanges; ++change) {
        std::this_thread::sleep_until(
            start +
            std::chrono::milliseconds(static_cast<long>(deadSeconds) * 1000 * change / kChanges));
        if (change == kChanges / 2) {
            channels->Finish();  // a restart: what is queued is taken up again
            channels = StartChannels(port, queue);
            if (!channels) {
                return false;
            }
        }
        for (const auto& [kind, body] : source.Next(change % 2 == 0)) {
            raised[static_cast<long>(NumberAfter(body, "record_time"))] = 0;
            if (!Deliver(*channels, body)) {
                return false;
            }
        }
    }
    std::this_thread::sleep_until(start + std::chrono::seconds(deadSeconds));
    const std::string received = (dir / "dead.jsonl").string();
    test::Receiver receiver(port, kSecret, received);
    const double back = WallNow();
    const std::vector<std::string> lines =
        test::AwaitLines(received, raised.size(), kReturnWaitSeconds);
    // A little longer, so that a second copy would be seen.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    channels->Finish();
    std::size_t unsigned_ = 0;
    double last = back;
    for (const std::string& line : test::Lines(received)) {
        ++raised[static_cast<long>(NumberAfter(line, "record_time"))];
        unsigned_ += line.find("\"signed\": true") == std::string::npos;
        last = std::max(last, NumberAfter(line, "received"));
    }
    std::size_t once = 0;
    std::size_t missing = 0;
    std::size_t repeated = 0;
    for (const auto& [time, count] : raised) {
        once += count == 1;
        missing += count == 0;
        repeated += count > 1;
    }
    std::printf(
        "receiver dead %d s, sender restarted halfway: %zu alarm changes, %zu once, %zu "
        "missing, %zu repeated, %zu unsigned; the last %.1f s after its return\n",
        deadSeconds, raised.size(), once, missing, repeated, unsigned_, last - back);
    const bool met = once == raised.size() && unsigned_ == 0;
    std::printf("verdict %-40s %s  every alarm raised while the receiver was dead arrives once\n",
                "DeadReceiverDeliveredOnce", met ? "MET" : "MISSED");
    return met;
}

}  // namespace

int main(int argc, char** argv)
{
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it is known
    int deadSeconds = 600;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--dead-seconds") == 0 && i + 1 < argc) {
            deadSeconds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--dead-seconds SECONDS]\n", argv[0]);
            return 2;
        }
    }
    const auto dir = std::filesystem::temp_directory_path() /
                     ("alarm-delivery-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const bool fast = LatencyRun(dir);
    const bool sure = DeadReceiverRun(dir, deadSeconds);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return fast && sure ? 0 : 1;
}
