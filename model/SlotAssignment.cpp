/*
 * Stores a chosen function in a key slot of the state. The slot is first marked not set, and only
 * a usable choice then fills in the list or the code and finally the mode, so an unusable choice
 * leaves the slot cleared. A list kind also moves the matching catalogue's selection to the chosen
 * entry, and FN is copied to the other layer's slot.
 */
#include "model/SlotAssignment.h"

#include "model/Catalogue.h"
#include "model/KeyCodes.h"

namespace tovik {

namespace {

bool carriesList(AssignKind kind) {
    return kind == AssignKind::Combo || kind == AssignKind::Macro || kind == AssignKind::Emulation;
}

// The slot of the same key on the other layer; slots 0 and 1 carry no key and have none.
int32_t otherLayerSlot(int32_t slot) {
    // Slots pair up by their lowest bit, so slot 6 pairs with 7 and slot 7 with 6.
    return slot < 2 ? -1 : slot ^ 1;
}

} // namespace

void assignFunction(AppState& state, int32_t slot, const SlotFunction& function) {
    if (slot < 0 || slot >= kSlotCount) return;
    // Cleared first so that every early return below leaves the slot not set rather than with its
    // previous kind.
    state.modes[slot] = static_cast<int32_t>(AssignKind::NotSet);
    if (function.kind == AssignKind::NotSet) return;
    if (carriesList(function.kind)) {
        if (function.list.empty()) return;
        state.comboKeys[slot] = function.list;
        // Only the catalogue whose slotKind matches is scrolled, and only when the entry index
        // lies inside it; -1 or a stale index leaves every catalogue's view as it was.
        for (const auto& info : catalogueInfos()) {
            ViewList& catalogue = state.*info.list;
            if (info.slotKind == function.kind && function.entry >= 0 &&
                static_cast<std::size_t>(function.entry) < catalogue.size())
                catalogue.scrollTo(function.entry);
        }
    } else {
        if (function.hwCode <= 0) return;
        state.hwCodes[slot] = function.hwCode;
    }
    state.modes[slot] = static_cast<int32_t>(function.kind);

    if (function.kind == AssignKind::Function && function.hwCode == kFnHwCode) {
        const int32_t other = otherLayerSlot(slot);
        if (other < 0) return;
        // Only the mode and code of the other layer change; its list stays as it was.
        state.modes[other] = static_cast<int32_t>(AssignKind::Function);
        state.hwCodes[other] = kFnHwCode;
    }
}

} // namespace tovik
