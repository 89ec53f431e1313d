#pragma once

#include <functional>
#include <string>

namespace quorvant {

// The manager library keeps process-wide state, shared by every client session and by an
// embedded simulated device. It is set up once per process, kept away from the system's SNMP
// configuration, MIB files and persistent state (fast start, no warnings, no files written).
namespace NetSnmpLibrary {

// Sets the library up on first use; later calls do nothing. `beforeInit` runs under the same
// lock right before the library's own initialisation, only when that happens now (an agent
// uses it to register itself first). Returns false when no private directory could be made.
bool Initialise(const std::string& applicationName,
                const std::function<void()>& beforeInit = nullptr);

bool IsInitialised();

// Runs `action` under the lock that guards the library's global state.
void WithLock(const std::function<void()>& action);

}  // namespace NetSnmpLibrary

}  // namespace quorvant
