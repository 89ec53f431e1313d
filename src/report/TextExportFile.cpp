#include "report/TextExportFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "report/IPrintLog.h"

namespace quorvant {

namespace {

// Long exports are written in large pieces.
constexpr std::size_t kFileBufferSize = 1 << 20;

// Creates an empty file of a fresh name next to `path`; the name is returned in `temporary`.
bool CreateTemporaryBeside(const std::string& path, std::string& temporary)
{
    std::vector<char> name(path.begin(), path.end());
    const std::string suffix = ".XXXXXX";
    name.insert(name.end(), suffix.begin(), suffix.end());
    name.push_back('\0');
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0) {
        return false;
    }
    // mkstemp makes the file private; the export gets the permissions of any new file.
    const mode_t mask = umask(0);
    umask(mask);
    const bool ok = fchmod(descriptor, 0666 & ~mask) == 0;
    close(descriptor);
    temporary.assign(name.data());
    if (!ok) {
        std::remove(temporary.c_str());
    }
    return ok;
}

bool WriteExport(IPrintLog& writer, const std::string& path, const ExportRequest& request)
{
    std::vector<char> buffer(kFileBufferSize);
    std::ofstream file;
    file.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    file.open(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        return false;
    }
    bool ok =
        writer.ExportText(file, request.zoomOnly, request.reportInterval, request.tabSeparated);
    file.flush();
    ok = ok && file.good();
    file.close();
    return ok && !file.fail();
}

}  // namespace

bool ExportTextFile(IPrintLog& writer, const std::string& path, const ExportRequest& request)
{
    std::string temporary;
    if (!CreateTemporaryBeside(path, temporary)) {
        return false;
    }
    if (!WriteExport(writer, temporary, request) ||
        std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace quorvant
