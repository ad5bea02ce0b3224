#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// How the main window labels the 84 keys. The command line and the key tooltips name keys
// this way, so a user finds them by what the keyboard picture shows.
namespace tovik {

struct KeyCaption {
    std::string_view caption; // as drawn on the main window: "Esc", "Caps Lock", "Shift"
    std::string_view name;    // unique: the caption, or "Left Shift" / "Right Shift" where two keys share it
};

// KeyId 1 first.
std::span<const KeyCaption> keyCaptions();
// Empty for a KeyId outside 1..84.
std::string_view keyCaption(int32_t keyId);
std::string_view keyName(int32_t keyId);

} // namespace tovik
