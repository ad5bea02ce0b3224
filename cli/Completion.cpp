// "tovikctl completion": the bash completion script, made from the command definitions so that
// it always offers the commands and options the program has.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <sstream>

#include "cli/EditCommands.h"
#include "cli/ExitCode.h"

namespace tovik::cli {

namespace {

// What an option's value may be: the words of a member check ("{top,fn,both}"), file names, or
// anything (no completion).
struct ValueWords {
    bool files = false;
    std::string words;
};

ValueWords valueWordsOf(const CLI::Option& option) {
    const std::string type = option.get_type_name();
    const auto open = type.find('{');
    const auto close = type.find('}', open);
    ValueWords v;
    if (open != std::string::npos && close != std::string::npos) {
        v.words = type.substr(open + 1, close - open - 1);
        for (char& c : v.words)
            if (c == ',') c = ' ';
    } else {
        v.files = type.find("FILE") != std::string::npos || type == "OUT";
    }
    return v;
}

std::string optionNames(const CLI::App& app) {
    std::string names;
    for (const CLI::Option* option : app.get_options()) {
        if (!option->nonpositional() || option->get_group().empty()) continue;
        for (const auto& n : option->get_lnames())
            names += " --" + n;
        for (const auto& n : option->get_snames())
            names += " -" + n;
    }
    return names.empty() ? names : names.substr(1);
}

// One `case` arm per option that takes a value: "command option") COMPREPLY=... ;;
void valueArms(const CLI::App& app, const std::string& command, std::ostringstream& out) {
    for (const CLI::Option* option : app.get_options()) {
        // Flags take no value; options without a group are not offered.
        if (!option->nonpositional() || option->get_expected_max() == 0 || option->get_group().empty())
            continue;
        const ValueWords v = valueWordsOf(*option);
        std::string patterns;
        for (const auto& n : option->get_lnames())
            patterns += std::string(patterns.empty() ? "" : "|") + "\"" + command + " --" + n + "\"";
        for (const auto& n : option->get_snames())
            patterns += std::string(patterns.empty() ? "" : "|") + "\"" + command + " -" + n + "\"";
        out << "        " << patterns << ")\n            ";
        if (!v.words.empty())
            out << "COMPREPLY=($(compgen -W \"" << v.words << "\" -- \"$cur\"))";
        else if (v.files)
            out << "COMPREPLY=($(compgen -f -- \"$cur\"))";
        else
            out << "COMPREPLY=()";
        out << "; return ;;\n";
    }
}

std::string bashScript(const CLI::App& app) {
    const auto commands = app.get_subcommands([](const CLI::App*) { return true; });
    std::string names;
    for (const CLI::App* c : commands)
        names += (names.empty() ? "" : " ") + c->get_name();

    std::ostringstream out;
    out << "# bash completion for tovikctl, made by 'tovikctl completion' from its command definitions\n"
           "_tovikctl() {\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    local command='' options i\n"
           "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
           "        case ${COMP_WORDS[i]} in\n"
           "            "
        <<
        [&] {
            std::string alternatives = names;
            for (char& ch : alternatives)
                if (ch == ' ') ch = '|';
            return alternatives;
        }()
        << ") command=${COMP_WORDS[i]}; break ;;\n"
           "        esac\n"
           "    done\n"
           "    case $command in\n"
           "        '') options='"
        << optionNames(app) << "' ;;\n";
    for (const CLI::App* c : commands)
        out << "        " << c->get_name() << ") options='" << optionNames(*c) << "' ;;\n";
    out << "    esac\n"
           "    case \"$command $prev\" in\n";
    valueArms(app, "", out);
    for (const CLI::App* c : commands)
        valueArms(*c, c->get_name(), out);
    out << "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W \"$options\" -- \"$cur\"))\n"
           "    elif [[ -z $command ]]; then\n"
           "        COMPREPLY=($(compgen -W '"
        << names
        << "' -- \"$cur\"))\n"
           "    else\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -o filenames -o bashdefault -F _tovikctl tovikctl\n";
    return out.str();
}

} // namespace

void addCompletionCommand(CLI::App& app, std::function<int()>& run) {
    auto* completion = app.add_subcommand("completion", "Print the bash completion script of tovikctl");
    completion->footer(
        "Example:\n\n  tovikctl completion > ~/.local/share/bash-completion/completions/tovikctl");
    completion->callback([&run, &app] {
        run = [&app] {
            const std::string script = bashScript(app);
            std::fwrite(script.data(), 1, script.size(), stdout);
            return int(kSuccess);
        };
    });
}

} // namespace tovik::cli
