#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "device_ops/KeyRefusal.h"
#include "device_ops/TransferCopies.h"
#include "model/AppState.h"

class TovikWindow;

// The transfers between the configuration and the keyboard, one plan per mode, run the same way by
// the program's progress window and by tovikctl. Progress goes to a TovikWindow; the program's worker
// then posts WM_TRANSFER_DONE with wParam 0 when the transfer ran to its end, kTransferFailed when
// the keyboard did not take or give everything, or kTransferRefused when nothing was sent because the
// keyboard cannot take the configuration.
namespace tovik {

enum class TransferMode : int {
    WriteKeys = 1,
    ReadKeysAndLight = 3,
    WriteLight = 4,
    ReadLight = 5,
    // A restore: the keys, then the backlight.
    WriteKeysAndLight = 6,
};

inline constexpr uintptr_t kTransferFailed = 1;
inline constexpr uintptr_t kTransferRefused = 2;

// The pauses that give the keyboard time to settle: after a key write, between the key read and the
// backlight read, and after a backlight transfer.
struct TransferWaits {
    std::chrono::milliseconds afterKeyWrite{1000};
    std::chrono::milliseconds beforeLightRead{2000};
    std::chrono::milliseconds afterLightTransfer{1000};
    // How the transfer waits; empty: it sleeps. Tests record the waits here, or hold a worker.
    std::function<void(std::chrono::milliseconds)> pause;
};

// Which step of a transfer failed: the first (keys, or the backlight alone) or the second (the
// backlight read after a key read); Refused: a key the keyboard cannot take, found before anything
// was sent.
enum class TransferStep { None, First, Second, Refused };

bool isTransferMode(TransferMode mode);

// Runs the transfer of `mode` on `job` and reports its progress to `window`. A failed step ends the
// transfer at once; answers the step that failed, None after a transfer that ran to its end. A key
// write checks every key first; when one is refused, `refusal` (if given) receives which and why.
// With `copies`, a write first keeps what a keyboard without a copy holds, and a transfer that ran to
// its end keeps what the keyboard now holds (TransferCopies.h); neither changes the step answered.
[[nodiscard]] TransferStep runTransfer(TransferMode mode, AppState& job, TovikWindow& window,
                                       const TransferWaits& waits, KeyRefusal* refusal = nullptr,
                                       TransferCopies* copies = nullptr);

// The progress window's worker: runTransfer on `job`, a copy of the configuration that only this
// worker touches, then WM_TRANSFER_DONE to `window`. `copies` is filled in before that post.
void runTransferWorker(TransferMode mode, AppState& job, TovikWindow& window, const TransferWaits& waits,
                       TransferCopies* copies = nullptr);

// Copies what a finished read brought from the keyboard into the configuration: the slots and the
// backlight after a key read, the backlight after a backlight read. Writes bring nothing back.
void applyTransferResult(TransferMode mode, const AppState& job, AppState& state);

} // namespace tovik
