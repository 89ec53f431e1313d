#include "cli/ToolsProgram.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>

#include "cli/CliOptions.h"

namespace quorvant::cli {

namespace {

// Found relative to this executable, so the build tree and an installed tree both work and
// nothing is looked up on PATH or in the working directory. False when the executable's own
// path cannot be had (no /proc), with the reason.
bool FindToolsProgram(std::string& path, std::string& reason)
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        reason = error.message();
        return false;
    }
    path = (self.parent_path() / QUORVANT_CLI_TOOLS_RELATIVE_PATH).lexically_normal().string();
    return true;
}

}  // namespace

int ExecToolsProgram(int /*argc*/, char** argv)
{
    std::string path;
    std::string reason;
    if (FindToolsProgram(path, reason)) {
        std::cout.flush();
        execv(path.c_str(), argv);
        reason = std::strerror(errno);
    }
    std::cerr << "quorvant-cli: cannot start " << (path.empty() ? "the tools program" : path)
              << ": " << reason << "\n";
    return kExitFailed;
}

}  // namespace quorvant::cli
