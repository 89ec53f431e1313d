#pragma once

namespace quorvant::cli {

// The commands that need the graphics, network, SNMP or mail libraries (plot, report, monitor,
// calibrate, mail-test) live in a private program beside quorvant-cli, so that reading a log does
// not pay for loading those libraries. This replaces the process with that program, same command
// line, same standard streams; it returns only when the program cannot be started, with the
// reason on stderr and the status of a failed command.
int ExecToolsProgram(int argc, char** argv);

}  // namespace quorvant::cli
