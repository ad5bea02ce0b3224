#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "model/BacklightArea.h"

// Ways to choose backlight colours by name: the rows of keys as the keyboard picture shows them,
// and named colours ("off" is what the backlight editor's Default gives every key).
namespace tovik {

// A row of the keyboard picture, top to bottom: keys firstKey..lastKey (KeyId), left to right.
struct KeyRow {
    int32_t firstKey;
    int32_t lastKey;
};
// Rows 1 (Esc, F1 … ) to 6 (Left Ctrl … Right).
std::span<const KeyRow> keyRows();

struct NamedColour {
    std::string_view name; // lower case
    BacklightArea colour;
};
std::span<const NamedColour> namedColours();
// By name, case ignored.
std::optional<BacklightArea> namedColour(std::string_view name);
// The name of a colour that has one, or nothing.
std::optional<std::string_view> colourName(const BacklightArea& colour);

} // namespace tovik
