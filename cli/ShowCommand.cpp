/*
 * Prints a profile or one key, as aligned tables or as JSON. showProfile and showKey load the
 * profile with loadProfile, then share the per-slot helpers. slotJson builds one slot's object,
 * and the slot's kind (combo, macro, emulation) decides which list fields are added, in both
 * forms. kLayers fixes the order top then fn, and the layer choice filters it through shown.
 */
#include <cstdio>
#include <nlohmann/json.hpp>

#include "cli/EditCommands.h"
#include "cli/ExitCode.h"
#include "cli/FunctionArgument.h"
#include "cli/KeyLookup.h"
#include "cli/MacroText.h"
#include "cli/ProfileCommands.h"
#include "cli/ProfileFiles.h"
#include "facts/KeyboardFacts.h"
#include "model/FunctionText.h"
#include "model/KeyCaptions.h"

namespace tovik::cli {

namespace {

using Json = nlohmann::ordered_json;

// Every description in both outputs is given in this one language.
constexpr std::string_view kLanguage = tovik::kEnglish;

// One entry per layer; level is the layer index passed to AppState::slotIndex.
struct LayerShown {
    const char* word;  // as --layer and the JSON name it
    const char* title; // heading of the table
    int32_t level;
};
// Each title is the English word of the layer at the same index as its level.
constexpr LayerShown kLayers[] = {{"top", tovik::kLayerWords[0].english.data(), 0},
                                  {"fn", tovik::kLayerWords[1].english.data(), 1}};

// 'both' shows every layer; any other value shows only the layer of that word, so an unknown word
// shows none.
bool shown(const std::string& choice, const LayerShown& layer) {
    return choice == "both" || choice == layer.word;
}

Json items(const ViewList& list) {
    Json array = Json::array();
    for (const auto& item : list.items())
        array.push_back(item);
    return array;
}

Json macroJson(const ViewList& macro) {
    Json j;
    j["steps"] = items(macro);
    j["stepsText"] = macroToText(macro);
    j["play"] = playModeWord(macro.PlayMode);
    j["repeat"] = macro.Cycles;
    // interval is null when the macro plays its recorded delays, so a reader can tell that apart
    // from a fixed Delay.
    j["interval"] = macro.IsAutoInterval ? Json(macro.Delay) : Json(nullptr);
    return j;
}

Json emulationJson(const ViewList& emulation) {
    Json j;
    j["keys"] = items(emulation);
    j["interval"] = emulation.Delay;
    return j;
}

// slot combines key and layer, while the colour comes from the key's backlight area, which both
// layers share.
Json slotJson(const AppState& p, int32_t keyId, int32_t level) {
    const int32_t slot = AppState::slotIndex(keyId, level);
    Json j;
    j["key"] = keyId;
    j["name"] = keyName(keyId);
    j["kind"] = kindKeyword(p.modes[slot]);
    j["mode"] = p.modes[slot];
    j["hwCode"] = p.hwCodes[slot];
    j["text"] = describeSlot(p, slot, kLanguage);
    j["colour"] = colourHex(p.areas[static_cast<std::size_t>(keyId)]);
    const auto argument = functionArgumentOfSlot(p, slot);
    // function is null when no function argument gives the slot.
    j["function"] = argument ? Json(*argument) : Json(nullptr);
    const ViewList& list = p.comboKeys[slot];
    // Only the list fields of the slot's kind are added; other kinds carry just the common fields.
    // update merges the macro or emulation fields into this same object.
    switch (static_cast<AssignKind>(p.modes[slot])) {
    case AssignKind::Combo:
        j["keys"] = items(list);
        break;
    case AssignKind::Macro:
        j.update(macroJson(list));
        break;
    case AssignKind::Emulation:
        j.update(emulationJson(list));
        break;
    default:
        break;
    }
    return j;
}

// Each entry joins the name at items()[i] with the fields entry builds from children()[i]; the two
// lists are read in step by index.
template <typename Entry> Json catalogueJson(const ViewList& catalogue, Entry entry) {
    Json array = Json::array();
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        Json j;
        j["name"] = catalogue.items()[i];
        j.update(entry(catalogue.children()[i]));
        array.push_back(std::move(j));
    }
    return array;
}

int printJson(const AppState& p, const std::string& layer) {
    Json doc;
    // layers is an object even when the choice shows no layer, so the field is always present.
    doc["layers"] = Json::object();
    for (const auto& l : kLayers) {
        if (!shown(layer, l)) continue;
        Json keys = Json::array();
        // One object per key from 1 to kKeyCount, in key order.
        for (int32_t key = 1; key <= kKeyCount; ++key)
            keys.push_back(slotJson(p, key, l.level));
        doc["layers"][l.word] = std::move(keys);
    }
    // The catalogues are included whatever layer is chosen.
    doc["combos"] = catalogueJson(p.predefinedCombos, [](const ViewList& c) {
        return Json{{"keys", items(c)}, {"text", describeCombo(c)}};
    });
    doc["macros"] = catalogueJson(p.predefinedMacros, [](const ViewList& m) {
        Json j = macroJson(m);
        j["text"] = describeMacro(m, kLanguage);
        return j;
    });
    doc["emulations"] = catalogueJson(p.predefinedEmus, [](const ViewList& e) {
        Json j = emulationJson(e);
        j["text"] = describeEmulation(e, kLanguage);
        return j;
    });
    // The replace handler puts a replacement character where a string is not valid UTF-8, instead
    // of letting dump throw.
    const std::string text = doc.dump(2, ' ', false, Json::error_handler_t::replace);
    // fwrite sends the text as bytes with no format string, so a '%' in a name is printed as it
    // is.
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    return kSuccess;
}

// describe is a plain function pointer: the captureless lambdas in printTable convert to it.
void printCatalogue(const char* title, const ViewList& catalogue, std::string (*describe)(const ViewList&),
                    bool withSteps) {
    std::printf("\n%s\n", title);
    // An empty catalogue still gets its title and a '(none)' line.
    if (catalogue.empty()) std::printf("  (none)\n");
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        const ViewList& entry = catalogue.children()[i];
        std::printf("  %s: %s\n", catalogue.items()[i].c_str(), describe(entry).c_str());
        // Only the macro catalogue asks for steps, and an entry with no items prints no steps
        // line.
        if (withSteps && !entry.empty()) std::printf("    steps: %s\n", macroToText(entry).c_str());
    }
}

int printTable(const AppState& p, const std::string& layer) {
    bool first = true;
    for (const auto& l : kLayers) {
        if (!shown(layer, l)) continue;
        // A blank line goes before every layer table but the first; the heading widths match the
        // rows below.
        std::printf("%s%s\n  %2s  %-12s %-7s  %-10s %s\n", first ? "" : "\n", l.title, "#", "Key", "Colour",
                    "Kind", "Function");
        first = false;
        for (int32_t key = 1; key <= kKeyCount; ++key) {
            const int32_t slot = AppState::slotIndex(key, l.level);
            std::printf("  %2d  %-12s %-7s  %-10s %s\n", key, std::string(keyName(key)).c_str(),
                        colourHex(p.areas[static_cast<std::size_t>(key)]).c_str(),
                        kindKeyword(p.modes[slot]).c_str(), describeSlot(p, slot, kLanguage).c_str());
        }
    }
    printCatalogue(
        "Combinations", p.predefinedCombos, [](const ViewList& c) { return describeCombo(c); }, false);
    printCatalogue(
        "Macros", p.predefinedMacros, [](const ViewList& m) { return describeMacro(m, kLanguage); }, true);
    printCatalogue(
        "Emulations", p.predefinedEmus, [](const ViewList& e) { return describeEmulation(e, kLanguage); },
        false);
    return kSuccess;
}

} // namespace

int showProfile(const std::string& profile, const std::string& layer, bool json) {
    AppState p;
    if (!loadProfile(profile, p)) return kBadInput;
    // A profile that cannot be read gives kBadInput; both print functions always return kSuccess.
    return json ? printJson(p, layer) : printTable(p, layer);
}

// ---- One key: both layers with the whole content --------------------------------------------

namespace {

// Every item of a list, numbered; a macro with a fixed interval says it after each step.
void printItems(const ViewList& list, const char* heading, bool fixedInterval) {
    // Items are numbered from 1. Example: item A with fixedInterval and Delay 50 prints as '1  A
    // (then 50 ms)' after the padding.
    std::printf("    %s:\n", heading);
    // The temporary string in the conditional lives until printf returns, so its c_str stays
    // valid; the same holds for the interval line in printLayer.
    for (std::size_t i = 0; i < list.size(); ++i)
        std::printf("      %3zu  %s%s\n", i + 1, list.items()[i].c_str(),
                    fixedInterval ? (" (then " + std::to_string(list.Delay) + " ms)").c_str() : "");
}

void printLayer(const AppState& p, int32_t keyId, const LayerShown& layer) {
    const int32_t slot = AppState::slotIndex(keyId, layer.level);
    const ViewList& list = p.comboKeys[slot];
    std::printf("%s: %s\n", layer.title, describeSlot(p, slot, kLanguage).c_str());
    const auto argument = functionArgumentOfSlot(p, slot);
    std::printf("    function: %s\n",
                argument ? argument->c_str() : "(none gives it: the catalogue holds no such entry)");
    switch (static_cast<AssignKind>(p.modes[slot])) {
    case AssignKind::Combo:
        printItems(list, "keys", false);
        break;
    case AssignKind::Macro:
        std::printf("    play: %s", playModeWord(list.PlayMode).c_str());
        // The count is shown only for play mode 0; 'time' gets an 's' for every count but 1.
        if (list.PlayMode == 0) std::printf(", %d time%s", list.Cycles, list.Cycles == 1 ? "" : "s");
        std::printf("\n    interval: %s\n", list.IsAutoInterval
                                                ? (std::to_string(list.Delay) + " ms between steps").c_str()
                                                : "recorded delays");
        // The steps carry the per-step delay only when the interval is fixed.
        printItems(list, "steps", list.IsAutoInterval);
        break;
    case AssignKind::Emulation:
        std::printf("    interval: %d ms\n", list.Delay);
        printItems(list, "keys", false);
        break;
    default:
        break;
    }
}

} // namespace

int showKey(const std::string& profile, const std::string& key, bool json) {
    std::string error;
    // The key is looked up before the profile is read, so a bad key name fails without opening the
    // file.
    const auto keyId = findKeyId(key, error);
    if (!keyId) {
        fail(error);
        return kBadInput;
    }
    AppState p;
    if (!loadProfile(profile, p)) return kBadInput;
    // areas is indexed by key id directly, as in the profile listing.
    const BacklightArea& colour = p.areas[static_cast<std::size_t>(*keyId)];
    if (json) {
        Json doc;
        doc["key"] = *keyId;
        doc["name"] = keyName(*keyId);
        doc["colour"] = colourHex(colour);
        // rgb gives the three channels as stored, beside the hex form.
        doc["rgb"] = {colour.Red, colour.Green, colour.Blue};
        for (const auto& l : kLayers)
            doc["layers"][l.word] = slotJson(p, *keyId, l.level);
        const std::string text = doc.dump(2, ' ', false, Json::error_handler_t::replace);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        return kSuccess;
    }
    std::printf("%s (%d), colour %s\n", std::string(keyName(*keyId)).c_str(), *keyId,
                colourText(colour).c_str());
    for (const auto& l : kLayers)
        printLayer(p, *keyId, l);
    return kSuccess;
}

} // namespace tovik::cli
