#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "device_ops/KeyboardCopies.h"
#include "model/AppState.h"

class TovikWindow;

namespace tovik {

struct TransferWaits;

// Posted to a transfer's window when it starts or ends a part that is not the transfer itself; wParam is
// a TransferStage. Progress messages that follow belong to that part.
inline constexpr uint32_t WM_TRANSFER_STAGE = 0x469;
enum class TransferStage : uintptr_t {
    Transfer = 0,             // the transfer that was asked for
    ReadBeforeFirstWrite = 1, // reading what the keyboard holds, to keep it before the first write
};

// What went wrong with keeping a copy. Never a reason to fail the transfer: it is told, and the transfer
// goes on.
enum class CopyProblem {
    None,
    FirstReadFailed, // the keyboard could not be read before the first write
    CannotSave,      // the copy could not be written (detail says why)
};

// How a transfer keeps copies of what the keyboard holds, and what it did about them.
struct TransferCopies {
    std::filesystem::path folder = KeyboardCopies::defaultFolder();
    // Before the first write to a keyboard type that has no copy yet, read the keyboard and keep what it
    // holds. tovikctl --no-backup and the program's setting turn it off.
    bool readBeforeFirstWrite = true;

    // Filled in by the transfer.
    bool readFirst = false; // the keyboard was read before the first write
    CopyProblem problem = CopyProblem::None;
    std::string detail; // English, for CannotSave
};

// Before a write: when the job's keyboard type has no copy yet and the read is on, reads the keys and
// the backlight into a copy of `job` and keeps it (CopyReason::BeforeFirstWrite). The window is told the
// stage, then follows the key read. A read that fails is told in `copies` and does not stop the write.
void keepFirstCopy(const AppState& job, TovikWindow& window, const TransferWaits& waits,
                   TransferCopies& copies);

// The keyboard now holds `job`'s keys (when `keys`) and backlight (when `light`); the rest is what the
// newest copy says, or, without one, what `job` holds. Keeps that as the newest copy.
void keepCopy(const AppState& job, bool keys, bool light, CopyReason reason, TransferCopies& copies);

} // namespace tovik
