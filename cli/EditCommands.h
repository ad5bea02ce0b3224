#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "cli/MacroText.h"

namespace CLI {
class App;
}

// The commands that read and edit profiles: show, assign, macro, emulation, diff. Each returns
// the exit status (ExitCode.h); a refusal is one line on standard error, and the profile on
// disk is then left as it was.
namespace tovik::cli {

// layer: "top", "fn" or "both".
int showProfile(const std::string& profile, const std::string& layer, bool json);

struct AssignRequest {
    std::string profile;
    std::string key;
    std::string function;
    std::string layer = "top";
    std::string output; // empty: the profile itself
    int32_t keyboardType = 1;
};
int assignFunction(const AssignRequest& request);
int listFunctions();

int defineMacro(const std::string& profile, const std::string& name, const std::vector<std::string>& steps,
                const MacroOptions& options);
int defineEmulation(const std::string& profile, const std::string& name, const std::vector<std::string>& keys,
                    int32_t interval);

// 0 when the profiles do the same, 1 when they differ, 2 when one cannot be read.
int diffProfiles(const std::string& first, const std::string& second);

// Adds the commands above to the command line; the chosen one is put into `run`.
void addEditCommands(CLI::App& app, std::function<int()>& run);

// The arguments with every macro or emulation step that looks like an option ("-Ctrl", "--",
// "++") marked, so that the parser hands it on as a step. Options of those commands are kept.
std::vector<std::string> protectSteps(int argc, char** argv);

// "--help-man" (not listed): the help of every command as help2man reads it. Also ends each
// command's help with what its exit status means, so it is added after every command.
void addManualFlag(CLI::App& app);

// "tovikctl completion [bash|zsh|fish]": prints the shell's completion script, which asks
// "tovikctl __complete" (not listed) for the words from the command definitions and the profile.
void addCompletionCommand(CLI::App& app, std::function<int()>& run);

} // namespace tovik::cli
