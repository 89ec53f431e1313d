/*
 * Runs an SNMP agent on a thread of its own, with an optional delaying link in front of it. Start
 * claims a process-wide slot, opens the link, then waits for the thread to report whether the
 * agent opened. Stop undoes this in reverse order, and a joinable thread is what marks the device
 * as running.
 */
#include "CKestrelSimulator.h"

#include <future>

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
    // The exchange tests and claims the slot in one step, so only one of two simultaneous starts
    // gets past it. The failure paths below have to give it back.
    if (gSimulatorRunning.exchange(true)) {
        error = "another simulated device runs in this process";
        return false;
    }
    stopRequested_ = false;
    // With a delay, the link takes the configured address and the agent moves to a free loopback
    // port; 0 leaves the agent at the configured address.
    const std::uint16_t agentPort = options_.delayMs > 0 ? CDelayLink::FreeLoopbackPort() : 0;
    if (options_.delayMs > 0 &&
        (agentPort == 0 ||
         !link_.Start(options_.host, options_.port, agentPort, options_.delayMs, error))) {
        error = error.empty() ? "no loopback port is free for the agent" : error;
        gSimulatorRunning = false;
        return false;
    }
    std::promise<std::string> started;
    std::future<std::string> result = started.get_future();
    thread_ = std::thread([this, &started, agentPort] {
        CKestrelAgent agent(AgentOptions(agentPort));
        std::string failure;
        const bool ok = agent.Open(failure);
        started.set_value(ok ? std::string() : failure);
        if (ok) {
            agent.Serve(stopRequested_);
        }
        agent.Close();
        // Stored before the thread ends, so the join in Stop makes the counts visible to the
        // caller.
        traffic_ = agent.Traffic();
    });
    error = result.get();
    if (!error.empty()) {
        // Without this join the ended thread would stay joinable and IsRunning would report a
        // device that never opened.
        thread_.join();
        link_.Stop();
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
    link_.Stop();
    gSimulatorRunning = false;
}

KestrelSimOptions CKestrelSimulator::AgentOptions(std::uint16_t agentPort) const
{
    KestrelSimOptions agentOptions = options_;
    if (agentPort != 0) {
        agentOptions.host = "127.0.0.1";
        agentOptions.port = agentPort;
    }
    return agentOptions;
}

}  // namespace quorvant
