/*
 * Runs each transfer mode from a table of plans. A write first has its keys checked and may make a
 * first copy; then come the first step, a pause, an optional second step and a closing copy.
 * runTransferWorker posts the outcome, and applyTransferResult moves what a read brought into the
 * live configuration.
 */
#include "device_ops/TransferWorker.h"

#include <array>
#include <thread>

#include "TovikHWI/TovikWindow.h"
#include "device_ops/DeviceWorkflows.h"

namespace tovik {
namespace {

using Wait = std::chrono::milliseconds TransferWaits::*;

// Which parts of the configuration a transfer moves.
struct Parts {
    bool keys;
    bool light;
};

// One transfer: the first step (given the window for per-key progress), whether the bar is filled
// after it, the pause, an optional second step, what it sends, what a successful end brings back, and
// why the copy made after it was made.
struct TransferPlan {
    TransferMode mode;
    // Gets the window for per-key progress; second steps get no window.
    bool (*first)(AppState&, TovikWindow*);
    bool postsFullBar;
    // A pointer to a TransferWaits member, so each run reads its own waits.
    Wait wait;
    bool (*second)(AppState&);
    Parts writes;
    Parts brings;
    CopyReason copy;
};

// These adapters give the four library calls one signature; the backlight ones ignore the window.
bool writeKeys(AppState& s, TovikWindow* w) {
    return writeKeyboardKeys(s, w);
}
bool readKeys(AppState& s, TovikWindow* w) {
    return readKeyboardKeys(s, w);
}
bool writeLight(AppState& s, TovikWindow*) {
    return writeKeyboardLight(s);
}
bool readLight(AppState& s, TovikWindow*) {
    return readKeyboardLight(s);
}

constexpr Parts kNothing{false, false};
constexpr Parts kKeys{true, false};
constexpr Parts kLight{false, true};
constexpr Parts kBoth{true, true};

// Each mode appears once. planFor answers nothing for any other value, such as TransferMode 2.
constexpr std::array kPlans{
    TransferPlan{TransferMode::WriteKeys, writeKeys, false, &TransferWaits::afterKeyWrite, nullptr, kKeys,
                 kNothing, CopyReason::KeyWrite},
    TransferPlan{TransferMode::ReadKeysAndLight, readKeys, false, &TransferWaits::beforeLightRead,
                 readKeyboardLight, kNothing, kBoth, CopyReason::Read},
    TransferPlan{TransferMode::WriteLight, writeLight, true, &TransferWaits::afterLightTransfer, nullptr,
                 kLight, kNothing, CopyReason::LightWrite},
    TransferPlan{TransferMode::ReadLight, readLight, true, &TransferWaits::afterLightTransfer, nullptr,
                 kNothing, kLight, CopyReason::LightRead},
    TransferPlan{TransferMode::WriteKeysAndLight, writeKeys, false, &TransferWaits::afterKeyWrite,
                 writeKeyboardLight, kBoth, kNothing, CopyReason::Restore},
};

const TransferPlan* planFor(TransferMode mode) {
    for (const auto& plan : kPlans) {
        if (plan.mode == mode) return &plan;
    }
    return nullptr;
}

} // namespace

bool isTransferMode(TransferMode mode) {
    return planFor(mode) != nullptr;
}

TransferStep runTransfer(TransferMode mode, AppState& job, TovikWindow& window, const TransferWaits& waits,
                         KeyRefusal* refusal, TransferCopies* copies) {
    const TransferPlan* plan = planFor(mode);
    // An unknown mode fails as the first step, so the worker posts kTransferFailed.
    if (!plan) return TransferStep::First;
    // The library would skip a key it cannot take and send the rest, erasing that key on the keyboard.
    if (plan->writes.keys) {
        if (const auto refused = findKeyRefusal(job)) {
            if (refusal) *refusal = *refused;
            return TransferStep::Refused;
        }
    }
    const bool writes = plan->writes.keys || plan->writes.light;
    // The first copy comes after the refusal check, so a refused write reads nothing. A plan that
    // writes nothing never calls keepFirstCopy.
    if (copies && writes) keepFirstCopy(job, window, waits, *copies);
    if (!plan->first(job, &window)) return TransferStep::First;
    // Backlight steps get no window, so the bar is filled in one go after them.
    if (plan->postsFullBar) window.post(WM_TRANSFER_PROGRESS, kProgressFullScale, 0);
    const std::chrono::milliseconds wait = waits.*(plan->wait);
    if (waits.pause) {
        waits.pause(wait);
    } else {
        std::this_thread::sleep_for(wait);
    }
    if (plan->second && !plan->second(job)) return TransferStep::Second;
    // A part counts as held when the plan wrote it or read it. ReadLight passes keys false and
    // light true, so the new copy's keys come from the newest existing copy.
    if (copies) {
        keepCopy(job, plan->writes.keys || plan->brings.keys, plan->writes.light || plan->brings.light,
                 plan->copy, *copies);
    }
    return TransferStep::None;
}

void runTransferWorker(TransferMode mode, AppState& job, TovikWindow& window, const TransferWaits& waits,
                       TransferCopies* copies) {
    const TransferStep step = runTransfer(mode, job, window, waits, nullptr, copies);
    // First and Second both map to kTransferFailed.
    const uintptr_t end = step == TransferStep::None      ? 0
                          : step == TransferStep::Refused ? kTransferRefused
                                                          : kTransferFailed;
    window.post(WM_TRANSFER_DONE, end, 0);
}

void applyTransferResult(TransferMode mode, const AppState& job, AppState& state) {
    const TransferPlan* plan = planFor(mode);
    if (!plan) return;
    // Write plans bring nothing, so they leave state unchanged here.
    if (plan->brings.keys) {
        state.modes = job.modes;
        state.hwCodes = job.hwCodes;
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
            state.comboKeys[slot].assign(job.comboKeys[slot]);
    }
    if (plan->brings.light) {
        // Area 0 carries no key and is never read.
        for (int32_t a = 1; a < kAreaCount; ++a)
            state.areas[a] = job.areas[a];
    }
}

} // namespace tovik
