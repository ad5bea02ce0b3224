// "tovikctl catalogue PROFILE list|rename|delete KIND NAME [NEW]": the editor's catalogue commands
// on a profile. A key holds a copy of an entry, so renaming or deleting one leaves every key's
// function as it was; the command names the keys that hold a copy.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>

#include "cli/Closest.h"
#include "cli/ExitCode.h"
#include "cli/ProfileCommands.h"
#include "cli/ProfileFiles.h"
#include "facts/KeyboardFacts.h"
#include "model/Catalogue.h"
#include "model/FunctionText.h"
#include "model/SlotCompare.h"

namespace tovik::cli {

namespace {

// Every description and message of this command uses the English texts.
constexpr std::string_view kLanguage = tovik::kEnglish;

std::string inQuotes(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// The words of all catalogue kinds joined by ", ", for the unknown-kind message.
std::string kindWords() {
    std::string words;
    for (const auto& info : catalogueInfos())
        words += (words.empty() ? "" : ", ") + std::string(info.word);
    return words;
}

// Picks the describer by kind; a kind outside the three cases gets an empty description.
std::string describeEntry(const CatalogueInfo& info, const ViewList& content) {
    switch (info.kind) {
    case CatalogueKind::Combos:
        return describeCombo(content);
    case CatalogueKind::Macros:
        return describeMacro(content, kLanguage);
    case CatalogueKind::Emulations:
        return describeEmulation(content, kLanguage);
    }
    return {};
}

// A slot number is key*2 + layer: slot 7 is key 3 on layer 1. Places are joined by "; ".
std::string keyPlaces(const std::vector<int32_t>& slots) {
    std::string text;
    for (const int32_t slot : slots)
        text += (text.empty() ? "" : "; ") + keyPlace(slot / 2, slot % 2);
    return text;
}

// The entry by name: exact, else the only one that differs in case.
int32_t findEntry(const ViewList& catalogue, const CatalogueInfo& info, std::string_view name,
                  std::string& error) {
    // An exact match comes first; the loop runs only while nothing has been found.
    int32_t found = entryIndex(catalogue, name);
    const auto& names = catalogue.items();
    for (std::size_t i = 0; found < 0 && i < names.size(); ++i) {
        if (!equalFolded(names[i], name)) continue;
        // A case-insensitive match counts only when no later name also matches. For "fire" against
        // "Fire" and "FIRE" the search stops and reports not found. Names before i cannot match,
        // since the loop stops at the first match.
        bool alone = true;
        for (std::size_t j = i + 1; j < names.size(); ++j)
            alone = alone && !equalFolded(names[j], name);
        if (!alone) break;
        found = static_cast<int32_t>(i);
    }
    // The message adds the nearest name by edit distance when one is close enough.
    if (found < 0)
        error = "the profile has no " + std::string(info.word) + " " + inQuotes(name) +
                didYouMean(closestName(names, name)) +
                "; 'tovikctl catalogue PROFILE list' lists the entries";
    return found;
}

// With `only` null every kind is listed; otherwise only the kind whose catalogueInfos entry has
// that address. Kinds are separated by a blank line, and each entry shows its description and the
// key slots holding an identical copy.
int listEntries(const AppState& p, const CatalogueInfo* only) {
    bool first = true;
    for (const auto& info : catalogueInfos()) {
        if (only && only != &info) continue;
        const ViewList& catalogue = p.*info.list;
        std::printf("%s%s\n", first ? "" : "\n", std::string(info.word).c_str());
        first = false;
        if (catalogue.empty()) std::printf("  (none)\n");
        for (std::size_t i = 0; i < catalogue.size(); ++i) {
            const ViewList& content = catalogue.children()[i];
            std::printf("  %s: %s\n", inQuotes(catalogue.items()[i]).c_str(),
                        describeEntry(info, content).c_str());
            // slotsHolding matches by content, since a key holds a copy of the entry rather than a
            // reference to it.
            const auto holders = slotsHolding(p, info.slotKind, content);
            if (!holders.empty()) std::printf("    held by: %s\n", keyPlaces(holders).c_str());
        }
    }
    return kSuccess;
}

int rename(AppState& p, const ProfileText& text, const CatalogueInfo& info, const CatalogueRequest& r) {
    ViewList& catalogue = p.*info.list;
    std::string error;
    const int32_t index = findEntry(catalogue, info, r.name, error);
    if (index < 0) {
        fail(error);
        return kBadInput;
    }
    // macro:NAME and emulation:NAME find an entry by its name, so a name names one entry.
    if (r.newName.empty()) {
        fail("the new name is empty; an entry needs a name to be found by");
        return kBadInput;
    }
    // Renaming an entry to its own name (other == index) is allowed. The check is exact only, so a
    // name that differs only in case is not refused here.
    if (const int32_t other = entryIndex(catalogue, r.newName); other >= 0 && other != index) {
        fail("the profile already has a " + std::string(info.word) + " " + inQuotes(r.newName) +
             "; choose another name or delete that one first");
        return kBadInput;
    }
    // Taken by value before renameEntry, since a reference into items() would afterwards read the
    // new name.
    const std::string old = catalogue.items()[static_cast<std::size_t>(index)];
    renameEntry(catalogue, index, r.newName);
    if (!saveProfile(p, text, r.output.empty() ? r.profile : r.output)) return kBadInput;
    confirm(std::string(info.word) + " " + inQuotes(old) + " renamed " + inQuotes(r.newName));
    const auto holders =
        slotsHolding(p, info.slotKind, catalogue.children()[static_cast<std::size_t>(index)]);
    if (!holders.empty()) confirm("Held by: " + keyPlaces(holders));
    return kSuccess;
}

int remove(AppState& p, const ProfileText& text, const CatalogueInfo& info, const CatalogueRequest& r) {
    std::string error;
    const int32_t index = findEntry(p.*info.list, info, r.name, error);
    if (index < 0) {
        fail(error);
        return kBadInput;
    }
    // deleteEntry hands back the removed entry, whose name and content are used below. If it
    // returns nothing, the profile is not saved.
    const auto deleted = deleteEntry(p.*info.list, index);
    if (!deleted || !saveProfile(p, text, r.output.empty() ? r.profile : r.output)) return kBadInput;
    confirm(std::string(info.word) + " " + inQuotes(deleted->name) + " deleted");
    // Searched by the deleted content: these keys still hold their copy.
    const auto kept = slotsHolding(p, info.slotKind, deleted->content);
    if (!kept.empty()) confirm("These keys keep their copy and do as before: " + keyPlaces(kept));
    return kSuccess;
}

// One row per action; a null `run` marks list, which reads the profile without saving it.
struct Action {
    std::string_view word;
    bool takesNew; // NEW follows NAME
    const char* usage;
    int (*run)(AppState&, const ProfileText&, const CatalogueInfo&, const CatalogueRequest&);
};
constexpr Action kActions[] = {
    {"list", false, "catalogue PROFILE list [KIND]", nullptr},
    {"rename", true, "catalogue PROFILE rename KIND NAME NEW", rename},
    {"delete", false, "catalogue PROFILE delete KIND NAME", remove},
};

} // namespace

int editCatalogue(const CatalogueRequest& r, bool newGiven) {
    const Action* action = nullptr;
    for (const auto& a : kActions)
        if (r.action == a.word) action = &a;
    if (!action) {
        fail("unknown catalogue action " + inQuotes(r.action) + "; write list, rename or delete");
        return kBadInput;
    }
    // An empty KIND is accepted here; the well-formedness check below allows it only for list,
    // where it means every kind.
    const CatalogueInfo* info = r.kind.empty() ? nullptr : catalogueInfo(r.kind);
    if (!r.kind.empty() && !info) {
        fail("unknown catalogue " + inQuotes(r.kind) + "; write " + kindWords());
        return kBadInput;
    }
    // list takes at most KIND; rename and delete name an entry, and only rename takes NEW (an empty
    // NEW is refused by rename itself, with its reason).
    const bool namesEntry = action->run != nullptr;
    // For example, `rename macro` with no NAME fails, and so does `list macro Fire`, since list
    // takes no NAME.
    const bool wellFormed = namesEntry ? info && !r.name.empty() : r.name.empty();
    if (!wellFormed || (!action->takesNew && newGiven)) {
        fail(std::string("usage: tovikctl ") + action->usage);
        return kBadInput;
    }
    AppState p;
    // list reads the profile with loadProfile and never saves it.
    if (!action->run) return loadProfile(r.profile, p) ? listEntries(p, info) : int(kBadInput);
    // A profile that is saved again must have been read whole.
    ProfileText text;
    if (!loadProfileToEdit(r.profile, p, text)) return kBadInput;
    // info is non-null here, because wellFormed required it for every action with a run function.
    return action->run(p, text, *info, r);
}

void addCatalogueCommand(CLI::App& app, std::function<int()>& run) {
    // Shared so the deferred run closure keeps the parsed values alive.
    auto r = std::make_shared<CatalogueRequest>();
    auto* catalogue = app.add_subcommand(
        "catalogue", "List, rename or delete the named combinations, macros and emulations of a profile");
    catalogue->add_option("PROFILE", r->profile, "Profile to edit")->required();
    catalogue->add_option("ACTION", r->action, "list, rename or delete")
        ->required()
        ->check(CLI::IsMember({"list", "rename", "delete"}));
    catalogue->add_option("KIND", r->kind, "combo, macro or emulation");
    catalogue->add_option("NAME", r->name, "Name of the entry");
    // The option handle is kept to tell whether NEW was given at all; the string alone cannot tell
    // "absent" from "given empty".
    auto* newName = catalogue->add_option("NEW", r->newName, "New name (rename)");
    catalogue->add_option("-o,--output", r->output, "Save to this file instead of PROFILE")->type_name("OUT");
    catalogue->footer(
        "A key holds a copy of the entry it was given, not the entry itself: renaming or deleting an entry\n"
        "leaves every key's function as it was. rename and delete name the keys that hold a copy; 'show'\n"
        "names them by the entry's new name. A name must be one no other entry of the kind has.\n"
        "\n"
        "Examples:\n"
        "\n"
        "  tovikctl catalogue my.prf list\n"
        "\n"
        "  tovikctl catalogue my.prf rename macro \"New Macro 1\" Fire\n"
        "\n"
        "  tovikctl catalogue my.prf delete combo Copy");
    catalogue->callback([&run, r, newName] {
        // count() is read in the callback, after parsing, and passed on as a bool to the deferred
        // run.
        const bool newGiven = newName->count() > 0;
        run = [r, newGiven] { return editCatalogue(*r, newGiven); };
    });
}

} // namespace tovik::cli
