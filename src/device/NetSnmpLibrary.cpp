#include "device/NetSnmpLibrary.h"

// The library demands its configuration header first.
// clang-format off
#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>
// clang-format on

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

constexpr const char* kFolderPrefix = "quorvant-snmp-";

// The user's runtime folder when there is one (private to the user, emptied at logout), else
// the temporary folder.
std::string BaseFolder()
{
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        struct stat status {};
        if (value != nullptr && *value != '\0' && ::stat(value, &status) == 0 &&
            S_ISDIR(status.st_mode) && ::access(value, W_OK | X_OK) == 0) {
            return value;
        }
    }
    return "/tmp";
}

// A process killed without its exit handlers leaves its folder behind; the folders are named
// after their process, so the next start removes those whose process is gone. Only empty
// folders go (rmdir): nothing else of the user's is ever touched.
void RemoveStaleFolders(const std::string& base)
{
    DIR* folder = ::opendir(base.c_str());
    if (folder == nullptr) {
        return;
    }
    const std::string prefix = kFolderPrefix;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string name = entry->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        char* end = nullptr;
        const long pid = std::strtol(name.c_str() + prefix.size(), &end, 10);
        if (pid <= 0 || end == nullptr || *end != '-' || (::kill(pid, 0) == 0 || errno != ESRCH)) {
            continue;
        }
        const std::string path = base + "/" + name;
        ::rmdir((path + kCertificateIndexes).c_str());
        ::rmdir(path.c_str());
    }
    ::closedir(folder);
}

bool MakePrivateDirectory()
{
    const std::string base = BaseFolder();
    RemoveStaleFolders(base);
    std::string pattern = base + "/" + kFolderPrefix + std::to_string(::getpid()) + "-XXXXXX";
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
