/*
 * Turns a posted key message into a CapturedKey. The release bit and the low 8 bits of wParam give
 * the event and the virtual key, and the extended bit of lParam separates keypad Enter. The time
 * since the last message is clamped, and the generic Shift is resolved to left or right.
 * ShiftTracker rebuilds the Shift state from the messages themselves.
 */
#include "keymap/KeyCapture.h"

#include "TovikHWI/Hook.h"
#include "model/KeyCodes.h"

namespace tovik::keymap {

namespace {

int elapsedMs(int64_t nowNs, int64_t lastNs) {
    // Converts nanoseconds to whole milliseconds. A clock that went backwards gives 0. With lastNs
    // 0, the first key's gap is held at kMaxElapsedMs.
    const int64_t ms = (nowNs - lastNs) / 1'000'000;
    if (ms < 0) return 0;
    return ms > kMaxElapsedMs ? kMaxElapsedMs : static_cast<int>(ms);
}

int resolveShift(bool release, ShiftStates current, ShiftStates& seen) {
    int vk = kShiftKey;
    if (!release) {
        // A press is credited to the Shift that is down now; the left one wins if both are down.
        if (current.left)
            vk = kLeftShift;
        else if (current.right)
            vk = kRightShift;
    } else {
        // On release, the Shift whose state differs from the remembered one is the one that went
        // up. If neither differs, the generic Shift code stays.
        if (current.left != seen.left)
            vk = kLeftShift;
        else if (current.right != seen.right)
            vk = kRightShift;
        // Only releases update the remembered state.
        seen = current;
    }
    return vk;
}

} // namespace

CapturedKey decodeCapturedKey(uintptr_t wParam, intptr_t lParam, int64_t nowNs, int64_t lastNs,
                              ShiftStates current, ShiftStates& seen) {
    CapturedKey key;
    key.release = (wParam & kCapturedRelease) != 0;
    key.elapsed = elapsedMs(nowNs, lastNs);
    key.vk = static_cast<int>(wParam & 0xff);
    const bool extended = (lParam & kCapturedExtended) != 0;
    if (key.vk == kShiftKey) key.vk = resolveShift(key.release, current, seen);
    // The keypad Enter is told apart from the main Enter on release as on press, so that a macro
    // releases the key it pressed.
    const int keyCode = key.vk == kEnterKey && extended ? kKeypadEnter : key.vk;
    // For example, releasing keypad Enter gives kReleaseFlag + 269, while a press of main Enter
    // gives 13.
    key.code = (key.release ? kReleaseFlag : 0) + keyCode;
    return key;
}

void ShiftTracker::observe(uintptr_t wParam) {
    // The tracker sees only left and right Shift; a generic Shift code changes nothing.
    const int vk = static_cast<int>(wParam & 0xff);
    const bool down = (wParam & kCapturedRelease) == 0;
    if (vk == kLeftShift) states_.left = down;
    if (vk == kRightShift) states_.right = down;
}

} // namespace tovik::keymap
