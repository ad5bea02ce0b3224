#pragma once

#include <chrono>
#include <functional>

#include "model/AppState.h"

class TovikWindow;

// The worker behind the progress window, one procedure per transfer mode. It reports to the window
// only by posting: progress, then WM_TRANSFER_DONE with wParam 0 when the transfer ran to its end or
// kTransferFailed when the keyboard did not take or give everything.
namespace tovik {

inline constexpr int kModeWriteKeys = 1;
inline constexpr int kModeReadKeysAndLight = 3;
inline constexpr int kModeWriteLight = 4;
inline constexpr int kModeReadLight = 5;

inline constexpr uintptr_t kTransferFailed = 1;
// Progress value of a backlight transfer: fills the bar.
inline constexpr uintptr_t kLightTransferProgress = 150;

// The pauses that give the keyboard time to settle: after a key write, between the key read and the
// backlight read, and after a backlight transfer.
struct TransferWaits {
    std::chrono::milliseconds afterKeyWrite{1000};
    std::chrono::milliseconds beforeLightRead{2000};
    std::chrono::milliseconds afterLightTransfer{1000};
    // How the worker waits; empty: it sleeps. Tests hold a worker here to see what happens meanwhile.
    std::function<void(std::chrono::milliseconds)> pause;
};

bool isTransferMode(int mode);

// Runs the transfer of `mode` on `job`, a copy of the configuration that only this worker touches, and
// posts to `window`. A failed step ends the transfer at once.
void runTransferWorker(int mode, AppState& job, TovikWindow& window, const TransferWaits& waits);

// Copies what a finished read brought from the keyboard into the configuration: the slots and the
// backlight after a key read, the backlight after a backlight read. Writes bring nothing back.
void applyTransferResult(int mode, const AppState& job, AppState& state);

} // namespace tovik
