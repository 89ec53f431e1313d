#include <cstring>
#include <fstream>
#include <iostream>

#include "cli/CompletionScripts.h"

// Writes quorvant-cli's completion file for one shell at build time: `bash FILE` or `zsh FILE`.
int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "bash") != 0 && std::strcmp(argv[1], "zsh") != 0)) {
        std::cerr << "usage: quorvant-cli-completion bash|zsh FILE\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    if (std::strcmp(argv[1], "bash") == 0) {
        quorvant::cli::WriteBashCompletion(out);
    } else {
        quorvant::cli::WriteZshCompletion(out);
    }
    out.close();
    if (!out) {
        std::cerr << "quorvant-cli-completion: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
