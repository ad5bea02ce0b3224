#pragma once

#include <cstdint>

#include "model/AppState.h"

// Giving a key slot its function: the one operation behind the key editor's Confirm and
// 'tovikctl assign'.
namespace tovik {

// What a slot is to hold.
struct SlotFunction {
    AssignKind kind = AssignKind::NotSet;
    int32_t hwCode = 0; // Single, Multimedia, Mouse, Function, Power
    ViewList list;      // Combo, Macro, Emulation: a copy of the keys or steps
    // The catalogue entry the list was chosen from, or -1. It becomes the entry the catalogue has
    // selected, as the editor leaves it, so that the key is named after the entry the user chose
    // even when another entry holds the same steps.
    int32_t entry = -1;
};

// Stores the function in the slot. Nothing chosen (a code of 0 or less, an empty list) leaves the
// slot not set. A kind that carries a code keeps the slot's list, and a kind that carries a list
// keeps its code: neither is used by the other kinds. FN (a Function of kFnHwCode) is given to both
// layers of the key, since it works only there; the other layer keeps its list too.
void assignFunction(AppState& state, int32_t slot, const SlotFunction& function);

} // namespace tovik
