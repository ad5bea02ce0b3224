#include "model/KeyCaptions.h"

#include <array>

#include "model/AppState.h"

namespace tovik {

namespace {

const std::array<KeyCaption, kKeyCount> kCaptions{{
    {"Esc", "Esc"},
    {"F1", "F1"},
    {"F2", "F2"},
    {"F3", "F3"},
    {"F4", "F4"},
    {"F5", "F5"},
    {"F6", "F6"},
    {"F7", "F7"},
    {"F8", "F8"},
    {"F9", "F9"},
    {"F10", "F10"},
    {"F11", "F11"},
    {"F12", "F12"},
    {"Print", "Print"},
    {"Pause", "Pause"},
    {"Delete", "Delete"},
    {"~", "~"},
    {"1", "1"},
    {"2", "2"},
    {"3", "3"},
    {"4", "4"},
    {"5", "5"},
    {"6", "6"},
    {"7", "7"},
    {"8", "8"},
    {"9", "9"},
    {"0", "0"},
    {"-", "-"},
    {"+", "+"},
    {"BackSpace", "BackSpace"},
    {"Home", "Home"},
    {"Tab", "Tab"},
    {"Q", "Q"},
    {"W", "W"},
    {"E", "E"},
    {"R", "R"},
    {"T", "T"},
    {"Y", "Y"},
    {"U", "U"},
    {"I", "I"},
    {"O", "O"},
    {"P", "P"},
    {"[", "["},
    {"]", "]"},
    {"\\", "\\"},
    {"Page Up", "Page Up"},
    {"Caps Lock", "Caps Lock"},
    {"A", "A"},
    {"S", "S"},
    {"D", "D"},
    {"F", "F"},
    {"G", "G"},
    {"H", "H"},
    {"J", "J"},
    {"K", "K"},
    {"L", "L"},
    {";", ";"},
    {"'", "'"},
    {"Enter", "Enter"},
    {"Page Down", "Page Down"},
    {"Shift", "Left Shift"},
    {"Z", "Z"},
    {"X", "X"},
    {"C", "C"},
    {"V", "V"},
    {"B", "B"},
    {"N", "N"},
    {"M", "M"},
    {"<", "<"},
    {">", ">"},
    {"?", "?"},
    {"Shift", "Right Shift"},
    {"Up", "Up"},
    {"End", "End"},
    {"Ctrl", "Left Ctrl"},
    {"Win", "Win"},
    {"Alt", "Left Alt"},
    {"Space", "Space"},
    {"Alt", "Right Alt"},
    {"Fn", "Fn"},
    {"Ctrl", "Right Ctrl"},
    {"Left", "Left"},
    {"Down", "Down"},
    {"Right", "Right"},
}};

} // namespace

std::span<const KeyCaption> keyCaptions() {
    return kCaptions;
}

std::string_view keyCaption(int32_t keyId) {
    if (keyId < 1 || keyId > kKeyCount) return {};
    return kCaptions[static_cast<std::size_t>(keyId - 1)].caption;
}

std::string_view keyName(int32_t keyId) {
    if (keyId < 1 || keyId > kKeyCount) return {};
    return kCaptions[static_cast<std::size_t>(keyId - 1)].name;
}

} // namespace tovik
