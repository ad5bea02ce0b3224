// "tovikctl --help-man": the help of the program and of every command in one text that
// help2man turns into the manual page, so the page says what --help says.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <sstream>

#include "cli/EditCommands.h"

namespace tovik::cli {

namespace {

// The help option lines shown in every command's help. Sections drop them, so they appear once, in
// the program's help.
bool repeatsOnEveryCommand(const std::string& line) {
    return line.starts_with("  -h,--help") || line.starts_with("  --help-all");
}

// A command's help as a section headed by its usage: the usage line ends with ':' and the rest
// is indented, which is how help2man knows a section.
std::string commandSection(const CLI::App& command) {
    // The first help line is the description. The "Usage: " line becomes the heading, with
    // "tovikctl " put in front if it is missing. The "Positionals:" and "Options:" headings are
    // dropped, and unindented lines get two spaces of indent.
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

// What each command's exit status means, and whether it reads a profile that may carry faults it
// reads past: the end of the command's --help and of its part of the manual page.
struct CommandNotes {
    const char* command;
    const char* exitStatus;
    bool warnsOfFaults;
};
// Each entry is looked up by subcommand name, and addNotes skips names that are not registered.
constexpr CommandNotes kNotes[] = {
    {"list", "0 keyboards were found; 2 bad global options; 3 no keyboard found.", false},
    {"version",
     "0 the version was read; 1 it could not be read, or the keyboard cannot be opened; 2 bad global "
     "options; 3 no keyboard found.",
     false},
    {"defaults", "0 written; 2 OUT cannot be written.", false},
    {"check",
     "0 a write would send every key (what it sends with a warning is listed after \"warning:\" on "
     "standard output); 2 the profile cannot be read, the keyboard cannot hold a key of it (as write "
     "refuses it, in the same words), or --normalize cannot write its file.",
     true},
    {"write",
     "0 written (and, with --verify, read back equal); 1 the transfer failed, the keyboard cannot be "
     "opened, or --verify found a key that differs; 2 the profile cannot be read, or the keyboard "
     "cannot hold a key of it (nothing was sent); 3 no keyboard found.",
     true},
    {"read",
     "0 read and written to OUT; 1 the transfer failed or the keyboard cannot be opened; 2 bad global "
     "options, or OUT cannot be written; 3 no keyboard found. Nothing is written to OUT after a failed "
     "read.",
     false},
    {"light-write",
     "0 written; 1 the transfer failed or the keyboard cannot be opened; 2 the profile cannot be "
     "read; 3 no keyboard found.",
     true},
    {"light-read",
     "0 read and written to OUT; 1 the transfer failed or the keyboard cannot be opened; 2 bad "
     "global options, or OUT cannot be written; 3 no keyboard found.",
     false},
    {"flash",
     "0 downloaded; 1 the download failed or the keyboard cannot be opened; 2 the file cannot be read or "
     "is refused (nothing was sent); 3 no keyboard found.",
     false},
    {"keys", "0.", false},
    {"doctor",
     "0 all is well; 1 the keyboard cannot be opened or does not answer; 2 bad global options; 3 no "
     "keyboard found.",
     false},
    {"show", "0 shown; 2 the profile cannot be read, or KEY names no key.", true},
    {"assign", "0 saved; 2 refused: one line on standard error says why, and the profile is unchanged.",
     false},
    {"macro", "0 saved; 2 refused: one line on standard error says why, and the profile is unchanged.",
     false},
    {"emulation", "0 saved; 2 refused: one line on standard error says why, and the profile is unchanged.",
     false},
    {"diff", "0 the profiles do the same; 1 they differ; 2 one cannot be read.", false},
    {"light", "0 saved; 2 refused: one line on standard error says why, and the profile is unchanged.",
     false},
    {"catalogue",
     "0 listed or saved; 2 refused: one line on standard error says why, and the profile is "
     "unchanged.",
     false},
    {"completion", "0.", false},
};

constexpr const char* kFaultWarning =
    "Warnings: a fault in the profile that does not stop it from being read (an element after the root, a "
    "stray end tag, an entry that names no key slot) is told as one line 'tovikctl: warning: FILE: line N: "
    "...' on standard error, and the command goes on.";

// Wraps a paragraph at 100 columns, as the rest of the help is.
std::string wrapped(const std::string& text) {
    // Splitting on whitespace joins the words with single spaces and loses the text's own line
    // breaks. A word starts a new line when column + 1 + its length passes 100, and a word longer
    // than 100 stands alone.
    std::string out;
    std::size_t column = 0;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        if (column > 0 && column + 1 + word.size() > 100) {
            out += "\n";
            column = 0;
        } else if (column > 0) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
    }
    return out;
}

void addNotes(CLI::App& app) {
    // Each call appends again, so this must run once, after the subcommands are added. A name the
    // app lacks makes get_subcommand throw, and that name is skipped.
    for (const auto& notes : kNotes) {
        CLI::App* command = nullptr;
        try {
            command = app.get_subcommand(notes.command);
        } catch (const CLI::OptionNotFound&) {
            continue;
        }
        std::string footer = command->get_footer();
        // The fault warning comes first and the exit status after it, each set off from the
        // existing footer by a blank line.
        if (notes.warnsOfFaults) footer += (footer.empty() ? "" : "\n\n") + wrapped(kFaultWarning);
        footer += (footer.empty() ? "" : "\n\n") + wrapped(std::string("Exit status: ") + notes.exitStatus);
        command->footer(footer);
    }
}

} // namespace

// The notes are attached here, so only commands registered before this call get them. `app` is
// captured by reference and must outlive parsing.
void addManualFlag(CLI::App& app) {
    addNotes(app);
    app.add_flag_callback(
           "--help-man",
           [&app] {
               std::string text = app.help();
               // Only subcommands with a non-empty group get a section, so hidden commands stay
               // out of the page.
               for (const CLI::App* command :
                    app.get_subcommands([](const CLI::App* c) { return !c->get_group().empty(); }))
                   text += commandSection(*command);
               std::fwrite(text.data(), 1, text.size(), stdout);
               // Throwing CLI::Success ends parsing as a success once the text is written, so no
               // command is run.
               throw CLI::Success();
           },
           "The help of every command, for the manual page")
        ->group("");
}

} // namespace tovik::cli
