#pragma once

#include <cstdint>
#include <string>

#include "model/AppState.h"

namespace tovik::cli {

// True when the slot does the same in both states: the same kind, and the same code or the
// same list content as sameContentOf sees it.
bool sameFunction(const AppState& a, const AppState& b, int32_t slot);

// True when two lists of a kind do the same: the same items, and of the playback parameters
// those the kind uses (an emulation its interval; a macro its play mode, its repeat count when
// played a number of times, its interval when it has a fixed one). The view does not count.
bool sameContentOf(AssignKind kind, const ViewList& a, const ViewList& b);

// "top layer, Caps Lock (47)".
std::string keyPlace(int32_t keyId, int32_t level);

// When two lists of the same length differ in an item: ` (step 3: "A" → "B")`; else nothing.
std::string firstItemDifference(const ViewList& a, const ViewList& b);

} // namespace tovik::cli
