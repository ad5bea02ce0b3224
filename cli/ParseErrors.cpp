/*
 * Turns a CLI11 parse failure into one line ending with where to find help, and collects the
 * values given to the chosen command. parseErrorText first handles a command line with no
 * recognised command: it names an unknown word, or reports that no command was given. It then
 * reshapes CLI11's conversion message, and otherwise passes the message through. Every line gets
 * the hint from helpHint, which points at the chosen command's help when there is one.
 */
#include "cli/ParseErrors.h"

#include <CLI/CLI.hpp>

#include "cli/Closest.h"

namespace tovik::cli {

namespace {

// The command of the command line, or nothing before one was recognised.
const CLI::App* chosenCommand(const CLI::App& app) {
    // With no filter, get_subcommands gives only the subcommands the parse reached, and the first
    // is taken as the command.
    const auto chosen = app.get_subcommands();
    return chosen.empty() ? nullptr : chosen.front();
}

std::string helpHint(const CLI::App& app) {
    const CLI::App* command = chosenCommand(app);
    return command ? "'tovikctl " + command->get_name() + " --help' explains it"
                   : "'tovikctl --help' lists the commands";
}

} // namespace

std::string parseErrorText(const CLI::App& app, const CLI::ParseError& error) {
    const std::string what = error.what();
    if (!chosenCommand(app)) {
        // The first word that is no option is taken for the command.
        for (const std::string& word : app.remaining()) {
            // A word starting with '-' is an option, not a command, and is passed over.
            if (word.starts_with("-")) continue;
            std::vector<std::string> names;
            // The filter that accepts everything lists every registered subcommand, not only
            // parsed ones, so the suggestion is drawn from all commands.
            for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
                names.push_back(sub->get_name());
            return "unknown command \"" + word + "\"" + didYouMean(closestName(names, word)) + "; " +
                   helpHint(app);
        }
        // With no stray word left, a RequiredError means the command itself was missing; other
        // errors fall through to the general handling.
        if (error.get_name() == "RequiredError") return "a command is required; " + helpHint(app);
    }
    // "Could not convert: --type = 99999999999999"
    constexpr std::string_view kConversion = "Could not convert: ";
    // Example: 'Could not convert: --type = 99999999999999' becomes '--type: "99999999999999" is
    // not a number it takes; ' and the hint.
    if (what.starts_with(kConversion)) {
        const std::string rest = what.substr(kConversion.size());
        const std::size_t equals = rest.find(" = ");
        // The 3 skips the ' = ' separator; a message without it falls through unchanged.
        if (equals != std::string::npos)
            return rest.substr(0, equals) + ": \"" + rest.substr(equals + 3) +
                   "\" is not a number it takes; " + helpHint(app);
    }
    return what + "; " + helpHint(app);
}

std::vector<std::string> commandFiles(const CLI::App& app) {
    std::vector<std::string> values;
    const CLI::App* command = chosenCommand(app);
    if (!command) return values;
    // Positional arguments are options in CLI11 too, so this collects argument values and option
    // values alike, in the command's option order.
    for (const CLI::Option* option : command->get_options())
        for (const std::string& value : option->results())
            values.push_back(value);
    return values;
}

} // namespace tovik::cli
