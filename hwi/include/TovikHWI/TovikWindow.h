#pragma once

#include <cstdint>

#include "TovikHWI/Export.h"

// Message numbers posted to windows from the library, workers and the hook.
inline constexpr uint32_t WM_TRAY_NOTIFY = 0x465;
inline constexpr uint32_t WM_KEY_CAPTURED = 0x466;
inline constexpr uint32_t WM_TRANSFER_PROGRESS = 0x467;
inline constexpr uint32_t WM_TRANSFER_DONE = 0x468;

// The WM_TRANSFER_PROGRESS value of a full bar: the last firmware record, a finished backlight transfer.
inline constexpr uintptr_t kProgressFullScale = 150;

// The library's idea of a window: something a message can be posted to from any thread.
// The program's implementation drops posts once its window is gone.
class TOVIKHWI_EXPORT TovikWindow {
public:
    virtual ~TovikWindow() = default;
    virtual void post(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};
