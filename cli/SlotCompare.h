#pragma once

#include <cstdint>
#include <string>

#include "model/AppState.h"

namespace tovik::cli {

// True when the slot does the same in both states: the same kind, and the same code or the
// same list content (items and playback parameters; the view of a list does not count).
bool sameFunction(const AppState& a, const AppState& b, int32_t slot);

// "top layer, Caps Lock (47)".
std::string keyPlace(int32_t keyId, int32_t level);

// When two lists of the same length differ in an item: ` (step 3: "A" → "B")`; else nothing.
std::string firstItemDifference(const ViewList& a, const ViewList& b);

} // namespace tovik::cli
