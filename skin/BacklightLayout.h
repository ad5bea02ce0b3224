#pragma once

#include <span>

#include "facts/KeyboardFacts.h"
#include "skin/SkinLayout.h"

// The backlight editor: the keyboard with a colour frame around every key, and its commands.
namespace tovik::layout::backlight {

inline constexpr int kBackgroundPicture = 131;
inline constexpr int kHoverPicture = 132;    // hovered commands
inline constexpr int kSelectedPicture = 132; // keys marked for ColorSet share the picture
inline constexpr Size kSize{1280, 570};
inline constexpr int kTableSize = 100;

// Command ids. The title label carries kClose too, so clicking the title closes the editor.
inline constexpr int kClose = 88;
inline constexpr int kRead = 89;
inline constexpr int kSetAll = 90;
inline constexpr int kWrite = 91;
inline constexpr int kCancel = 92;
inline constexpr int kConfirm = 94;
inline constexpr int kDefault = 95;
inline constexpr int kColorSet = 97;
inline constexpr int kFirstKeyId = 100; // id = 99 + key index
inline constexpr int kLastKeyId = 207;  // the range of ids that count as keys

using tovik::kKeyCount;
// Width of the colour frame drawn around each key.
inline constexpr int kFrameWidth = 2;

// Commands, then labels, in table order; the keys follow them.
std::span<const ControlRow> controls();
// The keys; entry i is key index i + 1. Their names are the main window's.
std::span<const Rect> keys();
const char* keyName(int keyIndex);

} // namespace tovik::layout::backlight
