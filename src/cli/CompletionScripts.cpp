/*
 * Builds the completion scripts for bash and zsh out of the command tables and the per-command
 * help. CompletedCommands joins both command tables into one list, and each writer walks that list
 * to emit shell code, so the two scripts offer the same commands and options. The bash script
 * carries names only. The zsh script also shows descriptions and argument labels, which pass
 * through ZshDescription before they are pasted into quoted words.
 */
#include "cli/CompletionScripts.h"

#include "cli/CliCommands.h"
#include "cli/CommandHelp.h"

namespace quorvant::cli {

namespace {

// "--device HOST[:PORT]" -> --device taking HOST[:PORT].
CompletedOption OptionOf(const OptionHelp& help)
{
    // Only the first blank splits, so an argument text that holds further blanks stays in one
    // piece.
    const std::size_t blank = help.option.find(' ');
    if (blank == std::string::npos) {
        return {help.option, "", help.meaning};
    }
    return {help.option.substr(0, blank), help.option.substr(blank + 1), help.meaning};
}

CompletedCommand CommandOf(const std::string& name, const char* summary)
{
    CompletedCommand command{name, summary, {}};
    // A command without a help entry is still completed, with --help as its single option.
    if (const CommandHelp* help = FindCommandHelp(name)) {
        for (const OptionHelp& option : help->options) {
            command.options.push_back(OptionOf(option));
        }
    }
    // Added after the table's options, so a command built here has at least one option to offer.
    command.options.push_back({"--help", "", "show this command's help"});
    return command;
}

// A value the shell takes as a file name: a path, a log, a key, a picture or a document.
bool TakesFile(const CompletedOption& option)
{
    // The argument's wording in the help decides: a label such as NAME|PATH counts as a file
    // because it contains PATH. The search is case-sensitive, so a new label for a file needs one
    // of these words in capitals.
    for (const char* word : {"PATH", "FILE", "DIR"}) {
        if (option.argument.find(word) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Text inside a single-quoted zsh word, and inside an _arguments description.
std::string ZshDescription(const std::string& text)
{
    std::string escaped;
    for (const char character : text) {
        if (character == '\'') {
            // A single quote cannot be escaped inside single quotes, so the word is closed, an
            // escaped quote added and the word reopened: it's becomes it'\''s.
            escaped += "'\\''";
        } else if (character == '[' || character == ']' || character == ':' || character == '\\') {
            // Brackets end a description and colons separate the fields of an _arguments entry, so
            // each is kept literal by a backslash: HOST[:PORT] becomes HOST\[\:PORT\].
            escaped += '\\';
            escaped += character;
        } else {
            escaped += character;
        }
    }
    return escaped;
}

std::string CommandNames(const std::vector<CompletedCommand>& commands)
{
    std::string names;
    for (const CompletedCommand& command : commands) {
        names += (names.empty() ? "" : " ") + command.name;
    }
    return names;
}

}  // namespace

std::vector<CompletedCommand> CompletedCommands()
{
    std::vector<CompletedCommand> commands;
    for (const CliCommand& command : AllCommands()) {
        commands.push_back(CommandOf(command.name, command.summary));
    }
    for (const CliOwnParserCommand& command : OwnParserCommands()) {
        commands.push_back(CommandOf(command.name, command.summary));
    }
    // Built without CommandOf, so it has no options, not even --help. Both writers recognise it by
    // name and complete command names after it.
    commands.push_back({"help", "a command's options, exit statuses and example", {}});
    return commands;
}

void WriteBashCompletion(std::ostream& out)
{
    const std::vector<CompletedCommand> commands = CompletedCommands();
    out << "# bash completion for quorvant-cli, made from its help at build time.\n"
           "_quorvant_cli()\n"
           "{\n"
           "    local current=${COMP_WORDS[COMP_CWORD]}\n"
           "    local commands='"
        << CommandNames(commands)
        << "'\n"
           "    if [ \"$COMP_CWORD\" -eq 1 ]; then\n"
           "        COMPREPLY=($(compgen -W \"$commands --help --version\" -- \"$current\"))\n"
           "        return\n"
           "    fi\n"
           "    local options=\n"
           "    case ${COMP_WORDS[1]} in\n";
    for (const CompletedCommand& command : commands) {
        // This branch returns from within the case, because the option and file-name code after it
        // would overwrite COMPREPLY.
        if (command.name == "help") {
            out << "        help) COMPREPLY=($(compgen -W \"$commands\" -- \"$current\")); return "
                   ";;\n";
            continue;
        }
        out << "        " << command.name << ") options='";
        for (std::size_t i = 0; i < command.options.size(); ++i) {
            out << (i > 0 ? " " : "") << command.options[i].name;
        }
        out << "' ;;\n";
    }
    // After an unknown command nothing is offered. Otherwise a word starting with a dash completes
    // to options and any other word to file names, including the value of an option that takes no
    // file.
    out << "        *) return ;;\n"
           "    esac\n"
           "    if [[ $current == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$options\" -- \"$current\"))\n"
           "    else\n"
           "        COMPREPLY=($(compgen -f -- \"$current\"))\n"
           "    fi\n"
           "}\n"
           "complete -o filenames -F _quorvant_cli quorvant-cli\n";
}

void WriteZshCompletion(std::ostream& out)
{
    const std::vector<CompletedCommand> commands = CompletedCommands();
    out << "#compdef quorvant-cli\n"
           "# zsh completion for quorvant-cli, made from its help at build time.\n"
           "\n"
           "local -a commands\n"
           "commands=(\n";
    // Each entry is name:description, which is why a colon within the summary has to be escaped.
    for (const CompletedCommand& command : commands) {
        out << "  '" << command.name << ":" << ZshDescription(command.summary) << "'\n";
    }
    // zsh counts words from 1 with the program itself first, so the command name is word 2, where
    // bash's COMP_CWORD says 1.
    out << ")\n"
           "\n"
           "if (( CURRENT == 2 )); then\n"
           "  _describe -t commands 'quorvant-cli command' commands\n"
           "  return\n"
           "fi\n"
           "\n"
           "case $words[2] in\n";
    for (const CompletedCommand& command : commands) {
        if (command.name == "help") {
            out << "  help) _describe -t commands 'quorvant-cli command' commands ;;\n";
            continue;
        }
        out << "  " << command.name << ")\n    _arguments";
        for (const CompletedOption& option : command.options) {
            // Options that may be given again (--percentile, --mail-to...) stay offered.
            out << " \\\n      '*" << option.name << "[" << ZshDescription(option.meaning) << "]";
            // An argument adds a label and an action. The action _files completes paths, while a
            // single space only shows the label: --from with S ends in ":S: ".
            if (!option.argument.empty()) {
                out << ":" << ZshDescription(option.argument) << ":"
                    << (TakesFile(option) ? "_files" : " ");
            }
            out << "'";
        }
        // Words that belong to no option complete as files. This entry also ends the continued
        // _arguments line and the case branch.
        out << " \\\n      '*:file:_files' ;;\n";
    }
    out << "esac\n";
}

}  // namespace quorvant::cli
