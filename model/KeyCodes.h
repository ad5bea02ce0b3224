#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/StepText.h"

// Key codes and the label texts that lists store instead of codes. The tables
// themselves are members of AppState; its label functions convert.
//
// KeyCode: 0..255 virtual-key codes, 269 keypad Enter, 331..333 power keys and
// 364..418, 455 keyboard functions (HWCode + 256); + 512 marks a release step.
// HWCode: the keyboard's own numbering, 0..199 in use, 0 for nothing.
namespace tovik {

inline constexpr int32_t kReleaseFlag = 512;
inline constexpr int32_t kKeyCodeMask = 511;
// Whether a KeyCode is that of a release step.
constexpr bool isReleaseCode(int32_t keyCode) {
    return (keyCode & ~kKeyCodeMask) != 0;
}
inline constexpr int32_t kFunctionCodeOffset = 256; // KeyCode of a function = HWCode + 256

inline constexpr std::string_view kNoName = "-- --";

// A run of HWCodes, both ends included.
struct HwCodeRange {
    int32_t first;
    int32_t last;
    constexpr bool contains(int32_t hw) const { return first <= hw && hw <= last; }
};

// The keyboard's codes by the kind of function they are.
inline constexpr HwCodeRange kKeyHwCodes{1, 107};
inline constexpr HwCodeRange kPowerHwCodes{75, 77};
inline constexpr HwCodeRange kMultimediaHwCodes{108, 125};
inline constexpr HwCodeRange kMouseHwCodes{126, 134};
inline constexpr HwCodeRange kFunctionHwCodes{135, 162};
// The extra key left of Z: an ordinary key although its code lies among the functions.
inline constexpr int32_t kExtraKeyHwCode = 160;
// The left double click: a mouse function the keyboard sends as two left clicks.
inline constexpr int32_t kDoubleClickHwCode = 199;
// FN: the key that switches to the Fn layer. It works only when both layers of its key carry it.
inline constexpr int32_t kFnHwCode = 156;
// The highest code the keyboard may send back as a function.
inline constexpr int32_t kLastReadFunctionHwCode = 165;
// The highest code a default layout may hold as a function.
inline constexpr int32_t kLastHwCode = 199;

} // namespace tovik
