/*
 * Keeps one process-wide record of whether key capture is on and which window receives captured
 * keys, and converts X11 key events into a low-level form. InstallHook and UninstallHook set that
 * record under a mutex. KeyBoardProc reads it under the same mutex and posts each event to the
 * window as WM_KEY_CAPTURED, with the message kind and extended flag packed into the parameters.
 * The X11 helpers subtract the keycode offset, look the evdev code up in the scan code table and
 * build a low-level event with its message and flags.
 */
#include "TovikHWI/Hook.h"

#include <mutex>

#include "ScanCodeTable.h"

namespace tovik::hwi {

namespace {

// The hook's state is per process here: the grab that feeds it lives in the program itself.
struct HookState {
    std::mutex lock;
    bool installed = false;
    TovikWindow* window = nullptr;
};

// A function-local static, so the state and its mutex are built on first use by whichever hook
// function runs first.
HookState& hookState() {
    static HookState state;
    return state;
}

struct MessageBits {
    uint32_t message;
    uintptr_t bits;
};

// Bits added to the captured key's wParam for each message. WM_KEYDOWN has no entry and adds
// nothing, and WM_SYSKEYUP carries both the release and system bits.
constexpr MessageBits kMessageBits[] = {
    {WM_KEYUP, kCapturedRelease},
    {WM_SYSKEYDOWN, kCapturedSystemKey},
    {WM_SYSKEYUP, kCapturedRelease | kCapturedSystemKey},
};

// The X11 core protocol numbers keys from 8 so that the event codes start above its reserved range.
constexpr uint32_t kX11KeycodeOffset = 8;

} // namespace

} // namespace tovik::hwi

using namespace tovik::hwi;

// Replaces any earlier window, so a second call points the hook at the newer window.
void InstallHook(TovikWindow* window) {
    HookState& state = hookState();
    std::lock_guard guard(state.lock);
    state.window = window;
    state.installed = true;
}

void UninstallHook() {
    HookState& state = hookState();
    std::lock_guard guard(state.lock);
    state.installed = false;
    // Forgotten so that a window destroyed after recording can never be posted to.
    state.window = nullptr;
}

bool IsHookInstalled() {
    HookState& state = hookState();
    std::lock_guard guard(state.lock);
    return state.installed;
}

// Returns 0 to let the event pass when there is no event or the hook is off. Returns 1 once the
// event is captured, even when no window is set.
intptr_t KeyBoardProc(int /*code*/, uintptr_t message, const KBDLLHOOKSTRUCT* event) {
    if (!event) return 0;
    TovikWindow* window = nullptr;
    {
        HookState& state = hookState();
        std::lock_guard guard(state.lock);
        if (!state.installed) return 0;
        // The window is copied under the lock and posted to after the lock is released, so posting
        // never holds the hook mutex.
        window = state.window;
    }
    uintptr_t wParam = event->vkCode & 0x3FFFFFFFu;
    for (const auto& entry : kMessageBits)
        if (entry.message == message) wParam |= entry.bits;
    // Only the extended flag travels, in lParam; the event's other flags are dropped.
    const intptr_t lParam = (event->flags & LLKHF_EXTENDED) ? kCapturedExtended : 0;
    if (window) window->post(WM_KEY_CAPTURED, wParam, lParam);
    return 1;
}

std::optional<VirtualKeyOfScanCode> VirtualKeyForEvdevCode(uint32_t evdevCode) {
    const ScanCodeEntry* entry = findScanCode(evdevCode);
    if (!entry) return std::nullopt;
    return VirtualKeyOfScanCode{entry->vkCode, entry->extended};
}

std::optional<VirtualKeyOfScanCode> VirtualKeyForX11Keycode(uint32_t x11Keycode) {
    // X11 keycodes below 8 have no evdev code. Keycode 38, for example, is looked up as evdev code
    // 30.
    if (x11Keycode < kX11KeycodeOffset) return std::nullopt;
    return VirtualKeyForEvdevCode(x11Keycode - kX11KeycodeOffset);
}

uint32_t KeyboardMessageFor(bool release, bool altHeld, bool ctrlHeld) {
    // Alt alone selects the system messages. Alt with Ctrl gives the plain ones, so Alt+Ctrl+key
    // is reported as WM_KEYDOWN or WM_KEYUP.
    const bool system = altHeld && !ctrlHeld;
    if (system) return release ? WM_SYSKEYUP : WM_SYSKEYDOWN;
    return release ? WM_KEYUP : WM_KEYDOWN;
}

std::optional<LowLevelKeyEvent> LowLevelEventForX11Keycode(uint32_t x11Keycode, bool release, bool altHeld,
                                                           bool ctrlHeld) {
    const auto key = VirtualKeyForX11Keycode(x11Keycode);
    if (!key) return std::nullopt;
    LowLevelKeyEvent event;
    event.message = KeyboardMessageFor(release, altHeld, ctrlHeld);
    event.record.vkCode = key->vkCode;
    // scanCode holds the evdev code. LLKHF_ALTDOWN follows Alt whether or not Ctrl is held.
    event.record.scanCode = x11Keycode - kX11KeycodeOffset;
    event.record.flags =
        (key->extended ? LLKHF_EXTENDED : 0) | (release ? LLKHF_UP : 0) | (altHeld ? LLKHF_ALTDOWN : 0);
    return event;
}
