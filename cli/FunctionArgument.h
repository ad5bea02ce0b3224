#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/AppState.h"
#include "model/FunctionText.h"
#include "model/SlotAssignment.h"

// FUNCTION, the text that names what a key does on the command line:
//   key:NAME  combo:NAME+NAME…  macro:CATALOGUE_NAME  emulation:CATALOGUE_NAME
//   media:…  mouse:…  function:…  power:…  none  default
namespace tovik::cli {

// What a slot is to hold; a macro or emulation names the catalogue entry it was chosen from.
using Assignment = SlotFunction;

// Where the function goes: `default` needs the key, its layer and the keyboard type.
struct SlotPlace {
    int32_t keyId = 0;
    int32_t level = 0;
    int32_t keyboardType = 1;
};

// Reads FUNCTION against the profile's catalogues. On failure `error` says what was wrong and
// what is accepted.
std::optional<Assignment> parseFunction(const AppState& profile, std::string_view text,
                                        const SlotPlace& place, std::string& error);

// Stores the assignment in the slot as the editor's Confirm does (assignFunction).
void applyAssignment(AppState& profile, int32_t keyId, int32_t level, const Assignment& assignment);

// The word of a kind as FUNCTION and `show` write it: "key", "combo", … "none"; "mode N" outside.
std::string kindKeyword(int32_t mode);
// "media:mute" for a page item.
std::string functionArgumentOf(const FunctionItem& item);
// The FUNCTION that gives the slot what it holds, or nothing when none does (a macro or
// emulation the catalogue does not hold, a code no page item carries).
std::optional<std::string> functionArgumentOfSlot(const AppState& profile, int32_t slot);

// The text of `tovikctl assign --list`.
std::string functionList();

} // namespace tovik::cli
