#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace quorvant {

class CKestrelSimulator;

// The simulated device of `quorvant --demo`: an agent on a free loopback port inside this
// process, started before any client session (the SNMP library's state is shared).
class CDemoDevice {
public:
    static constexpr std::uint32_t kAddress = 0x7f000001;  // 127.0.0.1

    CDemoDevice();
    ~CDemoDevice();
    CDemoDevice(const CDemoDevice&) = delete;
    CDemoDevice& operator=(const CDemoDevice&) = delete;

    bool Start(std::string& error);
    std::uint16_t Port() const;
    const std::string& Community() const;

private:
    std::unique_ptr<CKestrelSimulator> m_simulator;
};

}  // namespace quorvant
