#pragma once

// The keys as the main window labels them. The main window draws these captions, and the command
// line and the key tooltips name keys by them, so a user finds a key by what the keyboard picture
// shows. A leaf like the other facts.

#include <array>
#include <string_view>

#include "facts/KeyboardFacts.h"

namespace tovik {

struct KeyCaption {
    std::string_view caption; // as drawn on the main window: "Esc", "Caps Lock", "Shift"
    std::string_view name;    // unique: the caption, or "Left Shift" / "Right Shift" where two keys share it
};

// KeyId 1 first. Every text is a whole string literal, so caption.data() may be passed on as a C string.
inline constexpr std::array<KeyCaption, kKeyCount> kKeyCaptions{{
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

} // namespace tovik
