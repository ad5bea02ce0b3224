#pragma once

#include <cstdint>
#include <optional>

#include "TovikHWI/Export.h"
#include "TovikHWI/TovikWindow.h"

// Key capture: while installed, every key event handed to KeyBoardProc is posted to the hook
// window as WM_KEY_CAPTURED and swallowed. On this system the events come from the recording
// window's keyboard grab, which turns each grabbed key into the low-level event record below.

// Keyboard messages as the low-level hook names them.
inline constexpr uint32_t WM_KEYDOWN = 0x100;
inline constexpr uint32_t WM_KEYUP = 0x101;
inline constexpr uint32_t WM_SYSKEYDOWN = 0x104;
inline constexpr uint32_t WM_SYSKEYUP = 0x105;

// Bits of KBDLLHOOKSTRUCT::flags.
inline constexpr uint32_t LLKHF_EXTENDED = 0x01;
inline constexpr uint32_t LLKHF_INJECTED = 0x10;
inline constexpr uint32_t LLKHF_ALTDOWN = 0x20;
inline constexpr uint32_t LLKHF_UP = 0x80;

// WM_KEY_CAPTURED parameters: wParam bits 0-29 the virtual-key code, bit 30 system key,
// bit 31 release; lParam bit 24 the extended-key flag.
inline constexpr uintptr_t kCapturedSystemKey = uintptr_t{1} << 30;
inline constexpr uintptr_t kCapturedRelease = uintptr_t{1} << 31;
inline constexpr intptr_t kCapturedExtended = intptr_t{1} << 24;

// The low-level keyboard event record.
struct KBDLLHOOKSTRUCT {
    uint32_t vkCode = 0;
    uint32_t scanCode = 0;
    uint32_t flags = 0;
    uint32_t time = 0;
    uintptr_t dwExtraInfo = 0;
};

// Starts capturing; captured keys go to `window` until UninstallHook. The window must stay
// valid until then (the program's window sink drops posts once its window is gone).
TOVIKHWI_EXPORT void InstallHook(TovikWindow* window);
// Stops capturing and forgets the window. Installing twice and removing once stops capture.
TOVIKHWI_EXPORT void UninstallHook();
// The hook procedure: while capturing, posts the event to the hook window and returns 1 (the
// event is swallowed); otherwise, or for a missing record, returns 0 (the event passes on).
TOVIKHWI_EXPORT intptr_t KeyBoardProc(int code, uintptr_t message, const KBDLLHOOKSTRUCT* event);
// Whether a capture runs.
TOVIKHWI_EXPORT bool IsHookInstalled();

// The virtual-key code and extended-key flag of a physical key.
struct VirtualKeyOfScanCode {
    uint32_t vkCode = 0;
    bool extended = false;
};

// By the key's Linux input event code (KEY_* of <linux/input-event-codes.h>). Nothing for a key
// without a virtual-key code. The keypad keys give their digit codes whatever the Num Lock state.
TOVIKHWI_EXPORT std::optional<VirtualKeyOfScanCode> VirtualKeyForEvdevCode(uint32_t evdevCode);
// By the X11 keycode that Qt reports as nativeScanCode on X11 and Wayland: the event code + 8.
TOVIKHWI_EXPORT std::optional<VirtualKeyOfScanCode> VirtualKeyForX11Keycode(uint32_t x11Keycode);

// The keyboard message of an event: a system key while Alt is held without Ctrl (for the Alt key
// itself, `altHeld` is the state while it is down), as the low-level hook reports them.
TOVIKHWI_EXPORT uint32_t KeyboardMessageFor(bool release, bool altHeld, bool ctrlHeld);

// The whole record and message for a grabbed key, ready for KeyBoardProc; nothing for a key
// without a virtual-key code.
struct LowLevelKeyEvent {
    uint32_t message = WM_KEYDOWN;
    KBDLLHOOKSTRUCT record;
};
TOVIKHWI_EXPORT std::optional<LowLevelKeyEvent> LowLevelEventForX11Keycode(uint32_t x11Keycode, bool release,
                                                                           bool altHeld, bool ctrlHeld);
