#include "monitor/CDeviceWorker.h"

#include <QMetaObject>

namespace quorvant {

namespace {

// A walk of a device that answers each request in a second takes about a minute; one that
// answers slower than this is given up and read again at the next start of reading.
constexpr auto kIdentityTimeLimit = std::chrono::minutes(5);
constexpr auto kReadTimeLimit = std::chrono::seconds(20);

}  // namespace

CDeviceWorker::CDeviceWorker(MonitorDeviceFactory makeDevice) : makeDevice_(std::move(makeDevice))
{
    for (Lane* lane : {&identityLane_, &shortLane_}) {
        lane->thread = std::thread([this, lane] { Run(*lane); });
    }
}

CDeviceWorker::~CDeviceWorker()
{
    {
        // Set under the lock: a lane between its look at stop_ and its wait would otherwise miss
        // the wake-up and wait for good, and this destructor with it.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    turns_.Wake();
    identityLane_.thread.join();
    shortLane_.thread.join();
}

void CDeviceWorker::ReadIdentity(std::uint32_t address,
                                 std::function<void(const DeviceIdentity&)> done)
{
    identityDone_ = std::move(done);
    {
        std::lock_guard lock(mutex_);
        address_ = address;
    }
    Ask(kIdentityJob);
}

void CDeviceWorker::ReadFacts(std::function<void(const DeviceFacts&)> done)
{
    factsDone_ = std::move(done);
    Ask(kFactsJob);
}

void CDeviceWorker::ReadWeather(std::function<void(const WeatherValues&)> done)
{
    weatherDone_ = std::move(done);
    Ask(kWeatherJob);
}

void CDeviceWorker::ReadWeighting(std::function<void(int)> done)
{
    weightingDone_ = [done = std::move(done)](const int& code) { done(code); };
    Ask(kWeightingJob);
}

void CDeviceWorker::AlignWeighting(int wantedDeviceCode, bool resetBands,
                                   std::function<void(int)> done)
{
    alignDone_ = [done = std::move(done)](const int& code) { done(code); };
    {
        std::lock_guard lock(mutex_);
        wantedWeighting_ = wantedDeviceCode;
        // A reset asked for and not yet made is not taken back by a newer alignment.
        resetBands_ = resetBands || (wanted_[kAlignJob] && resetBands_);
    }
    Ask(kAlignJob);
}

void CDeviceWorker::ProbeDevice(std::uint32_t address, std::function<void(bool)> done)
{
    probeDone_ = [done = std::move(done)](const bool& answered) { done(answered); };
    {
        std::lock_guard lock(mutex_);
        address_ = address;
    }
    Ask(kProbeJob);
}

void CDeviceWorker::Ask(JobKind kind)
{
    {
        std::lock_guard lock(mutex_);
        // A request of a kind already waiting is one and the same: the newest callback answers.
        wanted_[kind] = true;
        ++asked_[kind];
    }
    wake_.notify_all();
}

void CDeviceWorker::Run(Lane& lane)
{
    Job job;
    while (NextJob(lane, job)) {
        RunJob(lane, job);
    }
    lane.client.reset();  // made on this thread, so it ends here too
}

bool CDeviceWorker::NextJob(const Lane& lane, Job& job)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop_) {
            return false;
        }
        for (int k = lane.firstKind; k <= lane.lastKind; ++k) {
            if (wanted_[k]) {
                wanted_[k] = false;
                job.kind = static_cast<JobKind>(k);
                job.serial = asked_[k];
                job.address = address_;
                job.wantedWeighting = wantedWeighting_;
                job.resetBands = resetBands_;
                if (job.kind == kAlignJob) {
                    resetBands_ = false;
                }
                return true;
            }
        }
        wake_.wait(lock);
    }
}

void CDeviceWorker::RunJob(Lane& lane, const Job& job)
{
    lane.deadline = Clock::now() + (job.kind == kIdentityJob ? Clock::duration(kIdentityTimeLimit)
                                                             : Clock::duration(kReadTimeLimit));
    if (job.kind == kProbeJob && lane.client && lane.client->IsOpen() &&
        (lane.clientAddress != job.address || lane.client->ReadWeighting(true) <= 0)) {
        // A session opened before the device fell silent proves nothing: one request on it
        // does, and a device that does not answer it is opened afresh, checks and all.
        lane.client->Close();
    }
    const bool open = EnsureClient(lane, job.address);
    IMonitorDevice* const client = lane.client.get();
    switch (job.kind) {
        case kIdentityJob:
            Deliver(job, identityDone_, open ? ReadDeviceIdentity(*client) : DeviceIdentity{});
            break;
        case kProbeJob:
            Deliver(job, probeDone_, open);
            break;
        case kAlignJob:
            Deliver(job, alignDone_,
                    open ? AlignDeviceWeighting(*client, job.wantedWeighting, job.resetBands) : -1);
            break;
        case kFactsJob:
            Deliver(job, factsDone_, open ? ReadDeviceFacts(*client) : DeviceFacts{});
            break;
        case kWeatherJob:
            Deliver(job, weatherDone_, open ? ReadWeatherValues(*client) : WeatherValues{});
            break;
        default:
            Deliver(job, weightingDone_, open ? client->ReadWeighting(true) : -1);
            break;
    }
}

bool CDeviceWorker::EnsureClient(Lane& lane, std::uint32_t address)
{
    if (!lane.client && makeDevice_) {
        lane.client = makeDevice_();
        if (lane.client) {
            lane.client->SetExchangeGuard(&lane);
            lane.client->SetErrorReporter([this](const std::string& text) { RelayError(text); });
        }
    }
    if (!lane.client) {
        return false;
    }
    if (lane.client->IsOpen() && lane.clientAddress != address) {
        lane.client->Close();
    }
    lane.clientAddress = address;
    return lane.client->IsOpen() || (address != 0 && lane.client->Open(address));
}

template <class Result>
void CDeviceWorker::Deliver(const Job& job, std::function<void(const Result&)>& slot, Result result)
{
    if (stop_) {
        return;
    }
    // Runs on the engine's thread, where the callbacks live. An older read still answers a newer
    // request of its kind, but an alignment or a probe answers only its own request: one made
    // with an earlier weighting or address says nothing of the newer, whose answer follows.
    const bool ownAnswerOnly = job.kind == kAlignJob || job.kind == kProbeJob;
    QMetaObject::invokeMethod(
        &receiver_,
        [this, &slot, ownAnswerOnly, kind = job.kind, serial = job.serial,
         result = std::move(result)] {
            if (ownAnswerOnly && !IsNewest(kind, serial)) {
                return;
            }
            if (slot) {
                const auto done = std::move(slot);
                slot = nullptr;
                done(result);
            }
        },
        Qt::QueuedConnection);
}

bool CDeviceWorker::IsNewest(JobKind kind, std::uint64_t serial)
{
    std::lock_guard lock(mutex_);
    return asked_[kind] == serial;
}

void CDeviceWorker::RelayError(const std::string& text)
{
    if (stop_) {
        return;
    }
    QMetaObject::invokeMethod(
        &receiver_,
        [this, text] {
            if (errorSink_) {
                errorSink_(text);
            }
        },
        Qt::QueuedConnection);
}

bool CDeviceWorker::BeginExchange(Lane& lane)
{
    const auto keepGoing = [this, &lane] { return !stop_ && Clock::now() < lane.deadline; };
    if (!keepGoing() || !turns_.TakeForWorker(keepGoing)) {
        return false;
    }
    lane.exchangeStart = Clock::now();
    return true;
}

void CDeviceWorker::EndExchange(Lane& lane)
{
    turns_.EndWorker(Clock::now() - lane.exchangeStart);
}

}  // namespace quorvant
