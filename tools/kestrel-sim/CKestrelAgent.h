#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "CKestrelModel.h"
#include "KestrelSimOptions.h"
#include "device/OidText.h"

struct netsnmp_handler_registration_s;
struct netsnmp_mib_handler_s;
struct netsnmp_agent_request_info_s;
struct netsnmp_request_info_s;
struct snmp_pdu;

namespace quorvant {

// What the device was asked for its readings: `readingRequests` / `readings` round trips per
// reading.
struct SimTraffic {
    std::uint64_t readings = 0;
    std::uint64_t readingRequests = 0;
};

// The SNMP side of the simulated device, used on one thread from Open to Close: it registers
// every object with the library's master agent, answers from the model, applies SETs, and
// injects the faults the options ask for (drops, delays, silence).
class CKestrelAgent {
public:
    explicit CKestrelAgent(const KestrelSimOptions& options);

    bool Open(std::string& error);
    void Serve(const std::atomic<bool>& stopRequested);
    void Close();
    const SimTraffic& Traffic() const { return traffic_; }

private:
    struct Binding {
        CKestrelAgent* agent;
        int id;
    };
    struct ServedValue {
        int type = 0;
        long integer = 0;
        std::vector<std::uint8_t> octets;
        std::vector<unsigned long> objectId;
    };

    bool RegisterObjects(std::string& error);
    bool RegisterObject(int id, const std::string& oidText, bool writable, std::string& error);
    ServedValue ValueOf(int id);
    ServedValue WellFormedValueOf(int id);
    void Malform(int id, ServedValue& value) const;
    int CheckSet(int id, int type, long integer, std::size_t length) const;
    void ApplySet(int id, long integer, const std::string& octets);
    bool ShouldStaySilent();
    void CountReadingRequest(const snmp_pdu& pdu);
    bool RefusesRequest(const netsnmp_agent_request_info_s& info) const;
    // Carries out a SET request the way the handlers would, for a request that gets no answer.
    void ApplyUnanswered(const snmp_pdu& pdu);
    double SecondsSinceStart() const;

    static int HandleRequest(netsnmp_mib_handler_s* handler,
                             netsnmp_handler_registration_s* registration,
                             netsnmp_agent_request_info_s* info, netsnmp_request_info_s* requests);
    static int InjectFaults(int major, int minor, void* serverArg, void* clientArg);

    KestrelSimOptions options_;
    std::chrono::steady_clock::time_point started_;
    CKestrelModel model_;
    std::mt19937 faults_;
    std::string sysName_ = "Kestrel";
    std::string sysLocation_ = "Simulated site";
    std::string fieldCalibrationDate_ = "Wed, 05 Mar 2025 14:30:15 +0100";
    std::vector<Binding*> bindings_;
    std::vector<netsnmp_handler_registration_s*> registrations_;
    bool faultHookRegistered_ = false;
    bool masterOpen_ = false;
    std::vector<OidComponents> readingObjects_;  // the fast level first
    SimTraffic traffic_;
};

}  // namespace quorvant
