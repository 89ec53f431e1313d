#include "CKestrelSimulator.h"

#include <future>

#include "CKestrelAgent.h"

namespace quorvant {

namespace {

std::atomic<bool> gSimulatorRunning{false};

}  // namespace

CKestrelSimulator::CKestrelSimulator(KestrelSimOptions options) : options_(std::move(options)) {}

CKestrelSimulator::~CKestrelSimulator()
{
    Stop();
}

bool CKestrelSimulator::Start(std::string& error)
{
    if (IsRunning()) {
        error = "the simulated device already runs";
        return false;
    }
    if (gSimulatorRunning.exchange(true)) {
        error = "another simulated device runs in this process";
        return false;
    }
    stopRequested_ = false;
    std::promise<std::string> started;
    std::future<std::string> result = started.get_future();
    thread_ = std::thread([this, &started] {
        CKestrelAgent agent(options_);
        std::string failure;
        const bool ok = agent.Open(failure);
        started.set_value(ok ? std::string() : failure);
        if (ok) {
            agent.Serve(stopRequested_);
        }
        agent.Close();
    });
    error = result.get();
    if (!error.empty()) {
        thread_.join();
        gSimulatorRunning = false;
        return false;
    }
    return true;
}

void CKestrelSimulator::Stop()
{
    if (!thread_.joinable()) {
        return;
    }
    stopRequested_ = true;
    thread_.join();
    gSimulatorRunning = false;
}

}  // namespace quorvant
