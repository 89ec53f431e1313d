#include "cli/CliMain.h"
#include "cli/ToolCommands.h"

// The private program behind quorvant-cli that carries the commands needing the graphics,
// network, SNMP and mail libraries. It takes quorvant-cli's whole command line.
int main(int argc, char** argv)
{
    return quorvant::cli::RunCommandLine(argc, argv, quorvant::cli::RunToolCommand);
}
