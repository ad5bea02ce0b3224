// "tovikctl completion [bash|zsh|fish]" prints a completion script for the shell; the scripts hand
// the words typed so far to "tovikctl __complete WORD…", which answers from the command definitions
// themselves and from the profile being edited, so completion always knows the commands, options,
// keys and catalogue names the program has.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "cli/Closest.h"
#include "cli/EditCommands.h"
#include "cli/ExitCode.h"
#include "cli/FunctionArgument.h"
#include "cli/KeyLookup.h"
#include "model/BacklightChoices.h"
#include "model/Catalogue.h"
#include "model/KeyCaptions.h"
#include "model/Profile.h"

namespace tovik::cli {

namespace {

// What a positional argument takes, by its name ("command NAME" first, then "NAME").
enum class Source { Files, Key, Keys, Function, Colour, Kind, Entry, StepKey, Nothing };
// Pairs a positional's name, either preceded by its command ("macro NAME") or bare ("KEY"), with
// where its completions come from.
struct PositionalSource {
    std::string_view name;
    Source source;
};
// Order matters because sourceOf returns the first entry that matches. For "emulation" with "KEY",
// the entry "emulation KEY" is met before the bare "KEY", so the result is StepKey rather than
// Key.
constexpr PositionalSource kSources[] = {
    {"emulation KEY", Source::StepKey},
    {"macro STEP", Source::StepKey},
    {"macro NAME", Source::Entry},
    {"emulation NAME", Source::Entry},
    {"catalogue NAME", Source::Entry},
    {"PROFILE", Source::Files},
    {"IN", Source::Files},
    {"OUT", Source::Files},
    {"A", Source::Files},
    {"B", Source::Files},
    {"FIRMWARE", Source::Files},
    {"KEY", Source::Key},
    {"KEYS", Source::Keys},
    {"FUNCTION", Source::Function},
    {"COLOUR", Source::Colour},
    {"KIND", Source::Kind},
};

// Each entry is tried against both "command positional" and the bare positional name. A name found
// in neither form gives Nothing, and the caller then offers no words.
Source sourceOf(const std::string& command, const std::string& positional) {
    for (const auto& s : kSources)
        if (s.name == command + " " + positional || s.name == positional) return s.source;
    return Source::Nothing;
}

// A subcommand with an empty group is treated as hidden. __complete is given group(""), so it is
// neither offered nor accepted as the command while reading typed words.
bool visible(const CLI::App* command) {
    return !command->get_group().empty();
}

// The words of a member check ("{top,fn,both}" in the type name), or nothing.
std::vector<std::string> memberWords(const CLI::Option& option) {
    // Takes the text between the first '{' and the '}' after it and splits it at commas. For
    // example "{top,fn,both}" gives top, fn and both. Without both braces the result is empty.
    const std::string type = option.get_type_name();
    const auto open = type.find('{');
    const auto close = type.find('}', open);
    std::vector<std::string> words;
    if (open == std::string::npos || close == std::string::npos) return words;
    std::string word;
    for (const char c : type.substr(open + 1, close - open - 1)) {
        if (c == ',') {
            words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    words.push_back(word);
    return words;
}

// The option a word names ("--layer", "--layer=fn", "-o"), or nullptr.
const CLI::Option* optionNamed(const CLI::App& app, const std::string& word) {
    // Only the part before any '=' is matched, so "--layer=fn" is looked up as "--layer".
    // Positional options are never returned.
    const std::string name = word.substr(0, word.find('='));
    for (const CLI::Option* option : app.get_options())
        if (option->nonpositional() && option->check_name(name)) return option;
    return nullptr;
}

// The following word is this option's value only when the option needs at least one value and none
// was given after '='. An unknown option (null) takes none.
bool takesValue(const CLI::Option* option, const std::string& word) {
    return option && option->get_expected_min() > 0 && word.find('=') == std::string::npos;
}

// Options in an empty group are hidden and left out. Each long name is offered with "--" and each
// short name with "-".
std::vector<std::string> optionNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        if (!option->nonpositional() || option->get_group().empty()) continue;
        for (const auto& n : option->get_lnames())
            names.push_back("--" + n);
        for (const auto& n : option->get_snames())
            names.push_back("-" + n);
    }
    return names;
}

// With files set, the shell script completes file names itself; otherwise it offers words.
struct Answer {
    bool files = false;
    std::vector<std::string> words;
};

// The words typed after the command, read as the command's parser reads them.
struct CommandLine {
    std::vector<std::string> positionals;
    const CLI::Option* valueOf = nullptr; // the option whose value is being typed
};

// After "--", every word is positional. A lone "-" also counts as positional because it is only
// one character. When an option needing a value is the last word typed, the word being completed
// is its value. For example ["p.json", "--layer"] gives positionals ["p.json"] with valueOf set to
// --layer.
CommandLine readCommandLine(const CLI::App& command, std::span<const std::string> typed) {
    CommandLine line;
    bool onlyPositionals = false;
    for (std::size_t i = 0; i < typed.size(); ++i) {
        const std::string& word = typed[i];
        if (!onlyPositionals && word == "--") {
            onlyPositionals = true;
        } else if (!onlyPositionals && word.size() > 1 && word[0] == '-') {
            const CLI::Option* option = optionNamed(command, word);
            if (takesValue(option, word)) {
                if (i + 1 == typed.size()) line.valueOf = option;
                ++i;
            }
        } else {
            line.positionals.push_back(word);
        }
    }
    return line;
}

// The positional argument the next word fills, by its name, with the profile named before it.
const CLI::Option* positionalAt(const CLI::App& command, std::size_t index) {
    // Counts the command's positional options in the order they were declared and returns the one
    // at index.
    const CLI::Option* last = nullptr;
    std::size_t at = 0;
    for (const CLI::Option* option : command.get_options()) {
        if (option->nonpositional() || !option->get_positional()) continue;
        last = option;
        if (at == index) return option;
        ++at;
    }
    // A positional that takes many words takes the rest.
    return last && last->get_expected_max() > 1 ? last : nullptr;
}

// A profile is loaded only when the command's first positional is PROFILE and a word has already
// been typed for it. Key tables are built before the import. A failed import gives nothing, so
// completion goes on without the profile's macros and entries.
std::optional<AppState> profileOf(const CLI::App& command, const CommandLine& line) {
    const CLI::Option* first = positionalAt(command, 0);
    if (!first || first->get_name() != "PROFILE" || line.positionals.empty()) return std::nullopt;
    AppState state;
    state.buildKeyTables();
    if (!importProfile(state, line.positionals.front())) return std::nullopt;
    return state;
}

// Key numbers run from 1 up to and including kKeyCount.
std::vector<std::string> keyNames() {
    std::vector<std::string> names;
    for (int32_t key = 1; key <= kKeyCount; ++key)
        names.emplace_back(keyName(key));
    return names;
}

// Starts with "none" and "default", then key labels, then function items. The profile's predefined
// macros and emulations are added only when a profile was loaded.
std::vector<std::string> functionWords(const std::optional<AppState>& profile) {
    AppState tables;
    tables.buildKeyTables();
    std::vector<std::string> words = {"none", "default"};
    for (const auto& label : keyLabelNames(tables, KeyUse::Key))
        words.push_back("key:" + label);
    for (const auto& item : functionItems())
        words.push_back(functionArgumentOf(item));
    if (profile) {
        for (const auto& name : profile->predefinedMacros.items())
            words.push_back("macro:" + name);
        for (const auto& name : profile->predefinedEmus.items())
            words.push_back("emulation:" + name);
    }
    return words;
}

std::vector<std::string> wordsOf(Source source, const CLI::App& command, const CommandLine& line) {
    std::vector<std::string> words;
    switch (source) {
    case Source::Key:
        return keyNames();
    case Source::Keys:
        words = keyNames();
        words.push_back("all");
        // Rows are numbered from 1; with six rows this adds row:1 through row:6 after "all".
        for (std::size_t row = 1; row <= keyRows().size(); ++row)
            words.push_back("row:" + std::to_string(row));
        return words;
    case Source::Function:
        return functionWords(profileOf(command, line));
    case Source::Colour:
        for (const auto& c : namedColours())
            words.emplace_back(c.name);
        return words;
    case Source::Kind:
        for (const auto& info : catalogueInfos())
            words.emplace_back(info.word);
        return words;
    // A macro step is named with Step labels and an emulation key with Key labels, both taken from
    // freshly built tables.
    case Source::StepKey: {
        AppState tables;
        tables.buildKeyTables();
        return keyLabelNames(tables, command.get_name() == "macro" ? KeyUse::Step : KeyUse::Key);
    }
    case Source::Entry: {
        const auto profile = profileOf(command, line);
        if (!profile) return words;
        // catalogue PROFILE ACTION KIND NAME: the kind's entries; macro and emulation name their own.
        const CatalogueInfo* info =
            command.get_name() == "catalogue"
                ? (line.positionals.size() > 2 ? catalogueInfo(line.positionals[2]) : nullptr)
                : catalogueInfo(command.get_name());
        // For catalogue, KIND is the third positional (PROFILE ACTION KIND NAME), so entries
        // appear only once a kind has been typed. info->list picks which list of the profile to
        // read.
        if (info) words = ((*profile).*(info->list)).items();
        return words;
    }
    case Source::Files:
    case Source::Nothing:
        break;
    }
    return words;
}

// The last typed word is the one being completed. An empty input is treated as completing one
// empty word, which is then removed from typed.
Answer answer(const CLI::App& app, std::vector<std::string> typed) {
    if (typed.empty()) typed.emplace_back();
    std::string current = typed.back();
    typed.pop_back();
    // The command is the first word that is no global option or its value.
    const CLI::App* command = nullptr;
    std::size_t i = 0;
    // Only visible subcommands count, so a hidden name is read as an unknown word.
    const auto commandNamed = [&app](const std::string& word) -> const CLI::App* {
        for (const CLI::App* c : app.get_subcommands([](const CLI::App*) { return true; }))
            if (c->get_name() == word && visible(c)) return c;
        return nullptr;
    };
    for (; i < typed.size() && !command; ++i) {
        if (typed[i].size() > 1 && typed[i][0] == '-') {
            const CLI::Option* option = optionNamed(app, typed[i]);
            // Flags (no value), options written with "=value" and unknown options consume nothing
            // more and are skipped.
            if (!option || option->get_expected_max() == 0 || typed[i].find('=') != std::string::npos)
                continue;
            // The current word is the option's value.
            if (i + 1 == typed.size()) return {option->get_type_name() == "FILE", {}};
            // An option whose value may be left out (--virtual-keyboard) takes the next word unless it
            // is a command, as the parser does.
            if (option->get_expected_min() > 0 || !commandNamed(typed[i + 1])) ++i;
            // Here i has already been moved past the option's value if it took one.
            continue;
        }
        // The first word that is not an option is taken as the command. If it names no visible
        // command, completion stops with no words and no file names.
        command = commandNamed(typed[i]);
        if (!command) return {};
    }
    Answer a;
    // Before any command is found, a leading '-' offers global options; otherwise the visible
    // command names are offered.
    if (!command) {
        if (current.starts_with("-")) {
            a.words = optionNames(app);
        } else {
            for (const CLI::App* c : app.get_subcommands([](const CLI::App*) { return true; }))
                if (visible(c)) a.words.push_back(c->get_name());
        }
    } else {
        // The loop has already moved i past the command, so only the words after it are read.
        const CommandLine line = readCommandLine(*command, std::span(typed).subspan(i));
        if (line.valueOf) {
            a.words = memberWords(*line.valueOf);
            const std::string type = line.valueOf->get_type_name();
            // Member words come first. File names are asked for only when there are none and the
            // option's type mentions FILE or is OUT.
            a.files = a.words.empty() && (type.find("FILE") != std::string::npos || type == "OUT");
        } else if (current.starts_with("-")) {
            a.words = optionNames(*command);
        } else if (const CLI::Option* positional = positionalAt(*command, line.positionals.size())) {
            const Source source = sourceOf(command->get_name(), positional->get_name());
            a.files = source == Source::Files;
            // A member check on the positional takes precedence over what its source would offer.
            a.words = memberWords(*positional);
            if (a.words.empty()) a.words = wordsOf(source, *command, line);
        }
    }
    // A name typed after an opening quote is matched without it; case is ignored.
    if (current.starts_with('"') || current.starts_with('\'')) current.erase(0, 1);
    // Keeps the words that begin with current, ignoring case; "ME" keeps "media:mute".
    std::erase_if(a.words, [&current](const std::string& w) {
        return w.size() < current.size() ||
               !equalFolded(std::string_view(w).substr(0, current.size()), current);
    });
    return a;
}

// Bash splits words at ':' when COMP_WORDBREAKS contains it, so the script joins them back before
// calling __complete. Bash then replaces only the text after the last ':', so that prefix is
// removed from every answer.
constexpr const char* kBash =
    R"SH(# bash completion for tovikctl ('tovikctl completion bash'); the words come from tovikctl itself
_tovikctl() {
    local words=() cword=0 i word
    # bash splits words at ':' (media:mute); put them back together.
    for ((i = 0; i < ${#COMP_WORDS[@]}; i++)); do
        word=${COMP_WORDS[i]}
        if ((${#words[@]} > 1)) && [[ $word == : || ${words[-1]} == *: ]]; then
            words[-1]+=$word
        else
            words+=("$word")
        fi
        ((i == COMP_CWORD)) && cword=$((${#words[@]} - 1))
    done
    local cur=${words[cword]} prefix='' IFS=$'\n'
    local lines=($("${COMP_WORDS[0]}" __complete "${words[@]:1:cword}" 2>/dev/null))
    COMPREPLY=()
    if [[ ${lines[0]} == files ]]; then
        compopt -o filenames 2>/dev/null
        COMPREPLY=($(compgen -f -- "$cur"))
        return
    fi
    # What bash replaces starts after the last ':' of the word.
    [[ $COMP_WORDBREAKS == *:* && $cur == *:* ]] && prefix=${cur%"${cur##*:}"}
    for word in "${lines[@]:1}"; do
        COMPREPLY+=("$(printf '%q' "${word#"$prefix"}")")
    done
}
complete -F _tovikctl tovikctl
)SH";

// (@Q) removes the shell quoting from the typed words. words[2,CURRENT] already ends with the word
// being completed.
constexpr const char* kZsh = R"SH(#compdef tovikctl
# zsh completion for tovikctl ('tovikctl completion zsh'); the words come from tovikctl itself
local -a lines
lines=("${(@f)$(${words[1]} __complete "${(@Q)words[2,CURRENT]}" 2>/dev/null)}")
if [[ $lines[1] == files ]]; then
    _files
else
    compadd -- "${(@)lines[2,-1]}"
fi
)SH";

// commandline -opc gives the words before the cursor, and the current word is passed last. It is
// set to '' when empty so __complete still receives an empty word to complete.
constexpr const char* kFish =
    R"SH(# fish completion for tovikctl ('tovikctl completion fish'); the words come from tovikctl itself
function __tovikctl_complete
    set -l tokens (commandline -opc)
    set -l current (commandline -ct)
    set -q current[1]; or set current ''
    set -l lines ($tokens[1] __complete $tokens[2..] $current 2>/dev/null)
    if test "$lines[1]" = files
        __fish_complete_path $current
    else
        printf '%s\n' $lines[2..]
    end
end
complete -c tovikctl -f -a '(__tovikctl_complete)'
)SH";

struct Shell {
    std::string_view name;
    const char* script;
};
// Standard output took everything (a closed pipe is a failure).
int written() {
    // Any failure to flush, or a pending error on stdout, gives kTransferFailed instead of
    // kSuccess.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? int(kSuccess) : int(kTransferFailed);
}

constexpr Shell kShells[] = {{"bash", kBash}, {"zsh", kZsh}, {"fish", kFish}};

} // namespace

// Neither callback prints during parsing; each only stores the work in run, which the caller
// invokes afterwards. For that reason run must outlive parsing, and the shell name is held by a
// shared_ptr the stored closure keeps alive.
void addCompletionCommand(CLI::App& app, std::function<int()>& run) {
    auto shell = std::make_shared<std::string>("bash");
    auto* completion =
        app.add_subcommand("completion", "Print the completion script of tovikctl for a shell");
    completion->add_option("SHELL", *shell, "bash (the default), zsh or fish")
        ->check(CLI::IsMember({"bash", "zsh", "fish"}));
    completion->footer("The script completes commands, options, key names, functions (with the macros and\n"
                       "emulations of the profile being edited), catalogue names and colours.\n"
                       "\n"
                       "Examples:\n"
                       "\n"
                       "  tovikctl completion > ~/.local/share/bash-completion/completions/tovikctl\n"
                       "\n"
                       "  tovikctl completion fish > ~/.config/fish/completions/tovikctl.fish");
    completion->callback([&run, shell] {
        run = [shell] {
            for (const auto& s : kShells)
                if (s.name == *shell) std::fputs(s.script, stdout);
            return written();
        };
    });

    // Not listed: what the scripts call with the words typed so far, the word being completed last.
    // The first line says "files" (complete file names) or "words" (the lines that follow).
    auto* complete = app.add_subcommand("__complete", "")->prefix_command()->group("");
    // prefix_command hands every word after __complete to remaining() unparsed, including words
    // that look like options. The empty group hides the command from help and from visible().
    complete->callback([&run, &app, complete] {
        auto typed = complete->remaining();
        // The typed words are copied into the closure, while app is captured by reference and must
        // still exist when run is called.
        run = [&app, typed] {
            const Answer a = answer(app, typed);
            // The first line is always "files" or "words", which the scripts test before reading
            // the remaining lines.
            std::printf("%s\n", a.files ? "files" : "words");
            for (const auto& word : a.words)
                std::printf("%s\n", word.c_str());
            return written();
        };
    });
}

} // namespace tovik::cli
