#include "device/NetSnmpLibrary.h"

// The library demands its configuration header first.
// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
// clang-format on

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace quorvant::NetSnmpLibrary {

namespace {

std::recursive_mutex& LibraryMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::string& PrivateDirectory()
{
    static std::string directory;
    return directory;
}

// The library insists on this folder and announces its creation on stderr; made in advance,
// it stays quiet.
constexpr const char* kCertificateIndexes = "/cert_indexes";

void RemovePrivateDirectory()
{
    if (!PrivateDirectory().empty()) {
        ::rmdir((PrivateDirectory() + kCertificateIndexes).c_str());
        ::rmdir(PrivateDirectory().c_str());
    }
}

bool MakePrivateDirectory()
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/quorvant-snmp-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return false;
    }
    PrivateDirectory() = pattern;
    ::mkdir((pattern + kCertificateIndexes).c_str(), 0700);
    std::atexit(RemovePrivateDirectory);
    return true;
}

void IsolateFromSystem()
{
    // No MIB files: every OID is numeric, and loading them costs time and prints warnings.
    ::setenv("MIBS", "", 1);
    ::setenv("MIBDIRS", "", 1);
    const char* dir = PrivateDirectory().c_str();
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_CONFIGURATION_DIR, dir);
    netsnmp_ds_set_string(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_PERSISTENT_DIR, dir);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_PERSIST_STATE, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_LOAD, 1);
    netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DISABLE_PERSISTENT_SAVE, 1);
}

bool gInitialised = false;

}  // namespace

bool Initialise(const std::string& applicationName, const std::function<void()>& beforeInit)
{
    std::lock_guard lock(LibraryMutex());
    bool& initialised = gInitialised;
    if (initialised) {
        return true;
    }
    if (!MakePrivateDirectory()) {
        return false;
    }
    IsolateFromSystem();
    if (beforeInit) {
        beforeInit();
    }
    init_snmp(applicationName.c_str());
    initialised = true;
    return true;
}

bool IsInitialised()
{
    std::lock_guard lock(LibraryMutex());
    return gInitialised;
}

void WithLock(const std::function<void()>& action)
{
    std::lock_guard lock(LibraryMutex());
    action();
}

}  // namespace quorvant::NetSnmpLibrary
