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
// nothing is looked up on PATH.
std::string ToolsProgramPath()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return QUORVANT_CLI_TOOLS_RELATIVE_PATH;
    }
    return (self.parent_path() / QUORVANT_CLI_TOOLS_RELATIVE_PATH).lexically_normal().string();
}

}  // namespace

int ExecToolsProgram(int /*argc*/, char** argv)
{
    const std::string path = ToolsProgramPath();
    std::cout.flush();
    execv(path.c_str(), argv);
    const int reason = errno;
    std::cerr << "quorvant-cli: cannot start " << path << ": " << std::strerror(reason) << "\n";
    return kExitFailed;
}

}  // namespace quorvant::cli
