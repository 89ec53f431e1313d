#pragma once

namespace quorvant::cli {

// Runs a command that lives in the tools program (plot, report, monitor...), given the whole
// command line; its exit status.
using ToolCommandRunner = int (*)(int argc, char** argv);

// The whole of quorvant-cli's command line: help, version, the table's commands and their exit
// statuses. The light commands run here; a command whose table row has no code of its own goes
// to `runTool`. No exception leaves it.
int RunCommandLine(int argc, char** argv, ToolCommandRunner runTool);

}  // namespace quorvant::cli
