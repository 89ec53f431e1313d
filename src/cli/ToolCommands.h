#pragma once

namespace quorvant::cli {

// Runs the command named by argv[1] among those of the tools program (plot, report, monitor,
// calibrate, mail-test) with the arguments after it; its exit status.
int RunToolCommand(int argc, char** argv);

}  // namespace quorvant::cli
