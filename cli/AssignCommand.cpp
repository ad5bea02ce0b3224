/*
 * Implements `tovikctl assign`: checks the three arguments and the keyboard type, turns the key
 * name into a key id, and loads the profile for editing. It then parses the function text for that
 * key, layer and type, and applies it to the model. Before applying, it records the other layer's
 * slot and every catalogue's view and cursor, so it can compare them afterwards. That comparison
 * decides whether only the key's lines or the whole profile is saved, and which layers' lines are
 * echoed.
 */
#include <cstdio>
#include <utility>
#include <vector>

#include "cli/EditCommands.h"
#include "cli/ExitCode.h"
#include "cli/FunctionArgument.h"
#include "cli/KeyLookup.h"
#include "cli/ProfileFiles.h"
#include "facts/KeyboardFacts.h"
#include "model/Catalogue.h"
#include "model/FunctionText.h"
#include "model/SlotCompare.h"

namespace tovik::cli {

int assignFunction(const AssignRequest& r) {
    if (r.profile.empty() || r.key.empty() || r.function.empty()) {
        fail("assign needs PROFILE KEY FUNCTION, e.g. 'tovikctl assign my.prf \"Caps Lock\" key:ESC' "
             "('tovikctl assign --list' lists the functions)");
        return kBadInput;
    }
    // The type must lie in 1 to kDeviceTypeCount; it goes to parseFunction together with the key
    // and the layer.
    if (r.keyboardType < 1 || r.keyboardType > kDeviceTypeCount) {
        fail("--type " + std::to_string(r.keyboardType) + " is outside 1 to 5");
        return kBadInput;
    }
    // Only the exact text "fn" picks layer 1; every other value, the empty one included, picks
    // layer 0.
    const int32_t level = r.layer == "fn" ? 1 : 0;
    std::string error;
    const auto keyId = findKeyId(r.key, error);
    if (!keyId) {
        fail(error);
        return kBadInput;
    }
    AppState p;
    ProfileText text;
    if (!loadProfileToEdit(r.profile, p, text)) return kBadInput;
    const auto assignment = parseFunction(p, r.function, {*keyId, level, r.keyboardType}, error);
    if (!assignment) {
        fail(error);
        return kBadInput;
    }
    // Only the key's elements are written anew (both layers: FN reaches the other one).
    const int32_t slots[] = {AppState::slotIndex(*keyId, 0), AppState::slotIndex(*keyId, 1)};
    // The layer not being assigned: for level 1 this is slots[0], for level 0 it is slots[1].
    const int32_t other = slots[1 - level];
    const auto otherBefore = std::make_pair(p.modes[other], p.hwCodes[other]);
    // Snapshot of each catalogue's (ViewStartAt, CursorPos) pair, in catalogueInfos order;
    // comparing two snapshots shows whether applyAssignment selected a catalogue entry.
    const auto selections = [&p] {
        std::vector<std::pair<int32_t, int32_t>> views;
        for (const auto& info : catalogueInfos())
            views.emplace_back((p.*info.list).ViewStartAt, (p.*info.list).CursorPos);
        return views;
    };
    const auto selectedBefore = selections();
    applyAssignment(p, *keyId, level, *assignment);
    // Without -o the profile is overwritten in place.
    const std::string& path = r.output.empty() ? r.profile : r.output;
    // Choosing a catalogue entry selects it, which is kept in the catalogue's part of the file.
    const bool saved =
        selections() == selectedBefore ? saveChangedKeys(p, text, slots, path) : saveProfile(p, text, path);
    if (!saved) return kBadInput;
    // The key's line, and the other layer's when FN reached it.
    const bool otherChanged = otherBefore != std::make_pair(p.modes[other], p.hwCodes[other]);
    // The assigned layer is always echoed, the other only when its mode or hardware code changed.
    // For example, level 0 with an untouched FN slot prints one line.
    for (int32_t l = 0; l < kLayerCount; ++l)
        if (l == level || otherChanged)
            confirm(keyPlace(*keyId, l) + ": " +
                    describeSlot(p, AppState::slotIndex(*keyId, l), tovik::kEnglish));
    return kSuccess;
}

// The list text is written to stdout as raw bytes, so no printf formatting applies to it.
int listFunctions() {
    const std::string text = functionList();
    std::fwrite(text.data(), 1, text.size(), stdout);
    return kSuccess;
}

} // namespace tovik::cli
