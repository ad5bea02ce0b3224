#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Key codes and the label texts that lists store instead of codes. The tables
// themselves are members of AppState; its label functions convert.
//
// KeyCode: 0..255 virtual-key codes, 269 keypad Enter, 331..333 power keys and
// 364..418, 455 keyboard functions (HWCode + 256); + 512 marks a release step.
// HWCode: the keyboard's own numbering, 0..199 in use, 0 for nothing.
namespace tovik {

inline constexpr int32_t kReleaseFlag = 512;
inline constexpr int32_t kKeyCodeMask = 511;
inline constexpr int32_t kFunctionCodeOffset = 256; // KeyCode of a function = HWCode + 256

inline constexpr std::string_view kNoName = "-- --";
inline constexpr std::string_view kPressSuffix = "  \u2193\u2193";   // "  ↓↓"
inline constexpr std::string_view kReleaseSuffix = "  \u2191\u2191"; // "  ↑↑"

// Delay item of a recorded macro: "[%d ms]".
std::string delayLabel(int32_t milliseconds);

} // namespace tovik
