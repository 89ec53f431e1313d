#pragma once

#include <unistd.h>

#include <string>
#include <vector>

namespace quorvant::bench {

// Starts `args[0]` with `args` as a child process; its id, for waiting on it.
inline pid_t StartProgram(std::vector<std::string> args)
{
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

}  // namespace quorvant::bench
