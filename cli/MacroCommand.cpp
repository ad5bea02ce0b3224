/*
 * Defines named macros and emulations in a profile's catalogues, and prepares raw arguments so
 * that step words starting with '-' reach the parser as values. defineMacro and defineEmulation
 * hand define a builder and a describer. define checks the name, loads the profile, builds the
 * content from the loaded state, stores it through storeEntry, saves in place and reports.
 * storeEntry also reports which key slots still hold a copy of replaced content. protectSteps
 * works on argv before any parsing.
 */
#include <cstdio>
#include <functional>

#include "cli/EditCommands.h"
#include "cli/ExitCode.h"
#include "cli/FunctionArgument.h"
#include "cli/ProfileFiles.h"
#include "facts/KeyboardFacts.h"
#include "model/EntryName.h"
#include "model/FunctionText.h"
#include "model/SlotCompare.h"

namespace tovik::cli {

namespace {

// Stores the entry under its name (the first entry of that name is replaced; otherwise a new
// one is added and selected, as the editor's New does), and names the keys that still hold a
// copy of the entry's old content: slots hold copies, not references.
std::string storeEntry(AppState& p, ViewList& catalogue, AssignKind kind, const std::string& name,
                       const ViewList& content) {
    // Before overwriting, the old content is copied out so that slots still holding it can be
    // found.
    const int32_t index = ViewList::findText(catalogue.items(), name);
    std::string stale;
    if (index >= 0) {
        const ViewList old = catalogue.children()[static_cast<std::size_t>(index)];
        // A slot counts as stale only if its mode is this kind and its copy equals the old
        // content, and only when the new content differs. Each match adds keyPlace(key, level),
        // joined by "; ".
        for (int32_t level = 0; level < kLayerCount; ++level)
            for (int32_t key = 1; key <= kKeyCount; ++key) {
                const int32_t slot = AppState::slotIndex(key, level);
                if (p.modes[slot] == static_cast<int32_t>(kind) && !ViewList::sameContent(old, content) &&
                    ViewList::sameContent(p.comboKeys[slot], old))
                    stale += (stale.empty() ? "" : "; ") + keyPlace(key, level);
            }
        // setChild takes the catalogue index less ViewStartAt.
        catalogue.setChild(index - catalogue.ViewStartAt, content);
    } else {
        catalogue.append(name);
        // The name just appended is the last item, and its content goes to that position.
        catalogue.setChild(static_cast<int32_t>(catalogue.size()) - 1 - catalogue.ViewStartAt, content);
    }
    return stale;
}

// `kind` only shapes the messages: "an emulation" or "a macro". The name is checked before the
// profile is read, and `build` gets the loaded state so key labels can be resolved against it.
int define(const std::string& profile, const std::string& name, const char* kind, AssignKind slotKind,
           ViewList AppState::*catalogue,
           const std::function<std::optional<ViewList>(const AppState&, std::string&)>& build,
           std::string (*describe)(const ViewList&)) {
    if (name.empty()) {
        fail(std::string(std::string_view(kind) == "emulation" ? "an " : "a ") + kind +
             " needs a name that is not empty");
        return kBadInput;
    }
    if (const auto problem = entryNameProblem(name)) {
        fail(std::string("the ") + kind + " name \"" + printable(name) + "\" " + *problem);
        return kBadInput;
    }
    AppState p;
    ProfileText text;
    if (!loadProfileToEdit(profile, p, text)) return kBadInput;
    std::string error;
    const auto content = build(p, error);
    if (!content) {
        fail(error);
        return kBadInput;
    }
    // Must be read before storeEntry, which adds the name, so that "replaced" and "added" are told
    // apart.
    const bool replaced = ViewList::findText((p.*catalogue).items(), name) >= 0;
    const std::string stale = storeEntry(p, p.*catalogue, slotKind, name, *content);
    if (!saveProfile(p, text, profile)) return kBadInput;
    confirm(std::string(kind) + (replaced ? " replaced" : " added") + " \"" + name +
            "\": " + describe(*content));
    if (!stale.empty())
        confirm("These keys keep the old " + std::string(kind) +
                " until it is assigned to them again: " + stale);
    return kSuccess;
}

// Options of the step commands, with whether they take a value.
struct StepOption {
    const char* name;
    bool takesValue;
};
// takesValue means the option's value is either the next word or follows "=".
constexpr StepOption kMacroOptions[] = {{"--play", true}, {"--repeat", true}, {"--interval", true},
                                        {"-h", false},    {"--help", false},  {"--help-all", false}};
constexpr StepOption kEmulationOptions[] = {
    {"--interval", true}, {"-h", false}, {"--help", false}, {"--help-all", false}};

// Matches the exact name, or "NAME=value" for options that take a value. "--repeat=3" matches, but
// "--repeat3" and "-h=1" do not.
template <std::size_t N> const StepOption* optionOf(const StepOption (&options)[N], std::string_view arg) {
    for (const auto& o : options) {
        const std::string_view name = o.name;
        if (arg == name ||
            (o.takesValue && arg.starts_with(name) && arg.size() > name.size() && arg[name.size()] == '='))
            return &o;
    }
    return nullptr;
}

} // namespace

int defineMacro(const std::string& profile, const std::string& name, const std::vector<std::string>& steps,
                const MacroOptions& options) {
    return define(
        profile, name, "macro", AssignKind::Macro, &AppState::predefinedMacros,
        [&](const AppState& p, std::string& error) { return macroFromText(p, steps, options, error); },
        [](const ViewList& m) { return describeMacro(m, tovik::kEnglish); });
}

int defineEmulation(const std::string& profile, const std::string& name, const std::vector<std::string>& keys,
                    int32_t interval) {
    return define(
        profile, name, "emulation", AssignKind::Emulation, &AppState::predefinedEmus,
        [&](const AppState& p, std::string& error) { return emulationFromText(p, keys, interval, error); },
        [](const ViewList& e) { return describeEmulation(e, tovik::kEnglish); });
}

// Returns argv without argv[0]. It is changed only for the macro and emulation commands.
std::vector<std::string> protectSteps(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The command is the first word that is no global option or its value.
    std::size_t i = 0;
    while (i < args.size() && args[i].starts_with("-")) {
        // "--trace" always consumes the next word, and "--virtual-keyboard" does so only when the
        // next word contains '='.
        const bool valueFollows =
            args[i] == "--trace" || (args[i] == "--virtual-keyboard" && i + 1 < args.size() &&
                                     args[i + 1].find('=') != std::string::npos);
        i += valueFollows ? 2 : 1;
    }
    if (i >= args.size() || (args[i] != "macro" && args[i] != "emulation")) return args;
    const bool macro = args[i] == "macro";
    for (++i; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") break; // the rest is taken as written
        const StepOption* option = macro ? optionOf(kMacroOptions, arg) : optionOf(kEmulationOptions, arg);
        if (option) {
            // "--play hold" skips two words, while "--play=hold" skips one.
            if (option->takesValue && arg.find('=') == std::string::npos) ++i;
            continue;
        }
        // A leading space keeps the parser from reading a step as an option; steps are trimmed.
        if (arg.size() > 1 && (arg[0] == '-' || arg == "++")) args[i] = " " + arg;
    }
    return args;
}

} // namespace tovik::cli
