#include "cli/CliMain.h"
#include "cli/ToolsProgram.h"

// quorvant-cli links only what reading a log needs; the other commands start the tools program.
int main(int argc, char** argv)
{
    return quorvant::cli::RunCommandLine(argc, argv, quorvant::cli::ExecToolsProgram);
}
