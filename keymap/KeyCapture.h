#pragma once

#include <cstdint>

#include "model/EditorLimits.h"

// Decoding of the captured-key message: what the capture hook posts for every key event while a
// capture runs.
namespace tovik::keymap {

inline constexpr int kShiftKey = 16;
inline constexpr int kLeftShift = 160;
inline constexpr int kRightShift = 161;
inline constexpr int kEnterKey = 13;
inline constexpr int kKeypadEnter = 269;
inline constexpr int kMaxElapsedMs = tovik::kStepDelay.maximum;

// The last states of the two Shift keys that the capture has seen; kept for the program's whole run.
struct ShiftStates {
    bool left = false;
    bool right = false;
};

struct CapturedKey {
    int code = 0; // KeyCode with the release flag (512) for a release
    bool release = false;
    int vk = 0;      // virtual-key code, Shift resolved to left or right where that can be told
    int elapsed = 0; // milliseconds since the previous key message, at most 65535
};

// wParam and lParam as posted; `nowNs` and `lastNs` are steady-clock nanoseconds (lastNs 0: no message
// yet); `current` is the Shift state as the window's input sees it now, `seen` the remembered one.
CapturedKey decodeCapturedKey(uintptr_t wParam, intptr_t lParam, int64_t nowNs, int64_t lastNs,
                              ShiftStates current, ShiftStates& seen);

// The Shift state as the captured messages themselves show it: left and right Shift arrive as their
// own virtual keys from the physical key.
class ShiftTracker {
public:
    void observe(uintptr_t wParam);
    ShiftStates states() const { return states_; }

private:
    ShiftStates states_;
};

} // namespace tovik::keymap
