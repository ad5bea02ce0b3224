#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/AppState.h"

namespace tovik::cli {

// A key of the keyboard (the KEY argument): its name on the main window, case ignored
// ("Esc", "caps lock", "Left Shift"), or its number 10..84, or #1..#84 (the digit keys are
// named by their digit). On failure `error` says what was wrong and what is accepted.
std::optional<int32_t> findKeyId(std::string_view text, std::string& error);

// What a key name is for: a key a slot, combination or emulation can hold, or a macro step
// (those keys and the mouse buttons and wheel).
enum class KeyUse { Key, Step };

// The label a list stores for a key named as `tovikctl keys` lists it (case ignored), or by
// one of the short names Ctrl, Shift, Alt, Win, Esc, Space, Delete, Insert, Up, Down, Left,
// Right. On failure `error` says what was wrong and what is accepted.
std::optional<std::string> findKeyLabel(const AppState& state, std::string_view name, KeyUse use,
                                        std::string& error);

// The names findKeyLabel accepts for a use, labels first, then the short names.
std::vector<std::string> keyLabelNames(const AppState& state, KeyUse use);

} // namespace tovik::cli
