#include "monitor/CDeviceWorker.h"

#include <QMetaObject>

namespace quorvant {

namespace {

// A walk of a device that answers each request in a second takes about a minute; one that
// answers slower than this is given up and read again at the next start of reading.
constexpr auto kIdentityTimeLimit = std::chrono::minutes(5);
constexpr auto kReadTimeLimit = std::chrono::seconds(20);

}  // namespace

CDeviceWorker::CDeviceWorker(MonitorDeviceFactory makeDevice)
    : makeDevice_(std::move(makeDevice)), thread_([this] { Run(); })
{
}

CDeviceWorker::~CDeviceWorker()
{
    stop_ = true;
    wake_.notify_all();
    turns_.Wake();
    thread_.join();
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
    }
    wake_.notify_all();
}

void CDeviceWorker::Run()
{
    JobKind kind = kIdentityJob;
    std::uint32_t address = 0;
    while (NextJob(kind, address)) {
        RunJob(kind, address);
    }
    client_.reset();  // made on this thread, so it ends here too
}

bool CDeviceWorker::NextJob(JobKind& kind, std::uint32_t& address)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop_) {
            return false;
        }
        // The identity first: the other reads need the session it opens.
        for (int k = 0; k < kJobKinds; ++k) {
            if (wanted_[k]) {
                wanted_[k] = false;
                kind = static_cast<JobKind>(k);
                address = address_;
                return true;
            }
        }
        wake_.wait(lock);
    }
}

void CDeviceWorker::RunJob(JobKind kind, std::uint32_t address)
{
    deadline_ = Clock::now() + (kind == kIdentityJob ? Clock::duration(kIdentityTimeLimit)
                                                     : Clock::duration(kReadTimeLimit));
    if (kind == kProbeJob && client_) {
        client_->Close();  // a session opened before the device fell silent proves nothing
    }
    const bool open = EnsureClient(address);
    switch (kind) {
        case kIdentityJob:
            Deliver(identityDone_, open ? ReadDeviceIdentity(*client_) : DeviceIdentity{});
            break;
        case kProbeJob:
            Deliver(probeDone_, open);
            break;
        case kFactsJob:
            Deliver(factsDone_, open ? ReadDeviceFacts(*client_) : DeviceFacts{});
            break;
        case kWeatherJob:
            Deliver(weatherDone_, open ? ReadWeatherValues(*client_) : WeatherValues{});
            break;
        default:
            Deliver(weightingDone_, open ? client_->ReadWeighting(true) : -1);
            break;
    }
}

bool CDeviceWorker::EnsureClient(std::uint32_t address)
{
    if (!client_ && makeDevice_) {
        client_ = makeDevice_();
        if (client_) {
            client_->SetExchangeGuard(this);
        }
    }
    if (!client_) {
        return false;
    }
    if (client_->IsOpen() && clientAddress_ != address) {
        client_->Close();
    }
    clientAddress_ = address;
    return client_->IsOpen() || (address != 0 && client_->Open(address));
}

template <class Result>
void CDeviceWorker::Deliver(std::function<void(const Result&)>& slot, Result result)
{
    if (stop_) {
        return;
    }
    // Runs on the engine's thread, where the callbacks live.
    QMetaObject::invokeMethod(
        &receiver_,
        [&slot, result = std::move(result)] {
            if (slot) {
                const auto done = std::move(slot);
                slot = nullptr;
                done(result);
            }
        },
        Qt::QueuedConnection);
}

bool CDeviceWorker::BeginExchange()
{
    const auto keepGoing = [this] { return !stop_ && Clock::now() < deadline_; };
    if (!keepGoing() || !turns_.TakeForWorker(keepGoing)) {
        return false;
    }
    exchangeStart_ = Clock::now();
    return true;
}

void CDeviceWorker::EndExchange()
{
    turns_.EndWorker(Clock::now() - exchangeStart_);
}

}  // namespace quorvant
