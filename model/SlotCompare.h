#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/AppState.h"

// Whether two configurations do the same for a key or a list, and the words that place a key.
// tovikctl's diff and verify and the program's restore window compare with these.
namespace tovik {

// True when the slot does the same in both states: the same kind, and the same code or the
// same list content as sameContentOf sees it.
bool sameFunction(const AppState& a, const AppState& b, int32_t slot);

// True when two lists of a kind do the same: the same items, and of the playback parameters
// those the kind uses (an emulation its interval; a macro its play mode, its repeat count when
// played a number of times, its interval when it has a fixed one). The view does not count.
bool sameContentOf(AssignKind kind, const ViewList& a, const ViewList& b);

// "top layer, Caps Lock (47)"; "顶层，Caps Lock (47)" for kChinese.
std::string keyPlace(int32_t keyId, int32_t level, std::string_view language = kEnglish);

// When two lists of the same length differ in an item: ` (step 3: "A" → "B")`; else nothing.
std::string firstItemDifference(const ViewList& a, const ViewList& b, std::string_view language = kEnglish);

} // namespace tovik
