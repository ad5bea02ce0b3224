#pragma once

#include <optional>
#include <span>
#include <vector>

#include "model/AppState.h"

class TovikWindow;

// The transfers between the configuration model and the keyboard: the model's slots and
// lists become the device library's integer arrays and back, through state.device.
// They run on a worker thread; progress goes to the window passed in. Each returns false
// when the device is missing or any call to it failed, so a broken transfer is never
// reported as done.
namespace tovik {

// Empties the library's key table, passes every assigned slot (top layer keys 1..84, then
// the Fn layer) and writes the whole table to the keyboard.
[[nodiscard]] bool writeKeyboardKeys(AppState& state, TovikWindow* window);
// Reads the key table from the keyboard and stores every slot of both layers.
[[nodiscard]] bool readKeyboardKeys(AppState& state, TovikWindow* window);
// Sends the colours of areas 1..84.
[[nodiscard]] bool writeKeyboardLight(AppState& state);
// Reads the colours into areas 1..84; area 0 is never changed.
[[nodiscard]] bool readKeyboardLight(AppState& state);

// The array a slot is passed as, or nothing for a slot that is not sent (NotSet, or a list
// too long for the keyboard's array format).
std::optional<std::vector<int32_t>> keyArrayForSlot(const AppState& state, int32_t slot);
// Stores a definition array read from the keyboard into a slot.
void storeKeyArray(AppState& state, int32_t slot, std::span<const int32_t> definition);

} // namespace tovik
