// "tovikctl --help-man": the help of the program and of every command in one text that
// help2man turns into the manual page, so the page says what --help says.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <sstream>

#include "cli/EditCommands.h"

namespace tovik::cli {

namespace {

bool repeatsOnEveryCommand(const std::string& line) {
    return line.starts_with("  -h,--help") || line.starts_with("  --help-all");
}

// A command's help as a section headed by its usage: the usage line ends with ':' and the rest
// is indented, which is how help2man knows a section.
std::string commandSection(const CLI::App& command) {
    std::istringstream in(command.help());
    std::string description;
    std::getline(in, description);
    std::string usage;
    std::ostringstream body;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("Usage: ")) {
            usage = line.substr(7);
            if (!usage.starts_with("tovikctl ")) usage = "tovikctl " + usage;
            continue;
        }
        if (line == "Positionals:" || line == "Options:" || repeatsOnEveryCommand(line)) continue;
        body << (line.empty() || line.starts_with("  ") ? "" : "  ") << line << "\n";
    }
    std::string text = usage + ":\n  " + description + "\n" + body.str();
    // One blank line between sections.
    while (text.ends_with("\n\n"))
        text.pop_back();
    return text + "\n";
}

} // namespace

void addManualFlag(CLI::App& app) {
    app.add_flag_callback(
           "--help-man",
           [&app] {
               std::string text = app.help();
               for (const CLI::App* command :
                    app.get_subcommands([](const CLI::App* c) { return !c->get_group().empty(); }))
                   text += commandSection(*command);
               std::fwrite(text.data(), 1, text.size(), stdout);
               throw CLI::Success();
           },
           "The help of every command, for the manual page")
        ->group("");
}

} // namespace tovik::cli
