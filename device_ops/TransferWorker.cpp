#include "device_ops/TransferWorker.h"

#include <array>
#include <thread>

#include "TovikHWI/TovikWindow.h"
#include "device_ops/DeviceWorkflows.h"

namespace tovik {
namespace {

using Wait = std::chrono::milliseconds TransferWaits::*;

// One transfer: the first step (given the window for per-key progress), whether the bar is filled
// after it, the pause, an optional second step, and what a successful end brings back.
struct TransferPlan {
    TransferMode mode;
    bool writesKeys;
    bool (*first)(AppState&, TovikWindow*);
    bool postsFullBar;
    Wait wait;
    bool (*second)(AppState&);
    bool bringsKeys;
    bool bringsLight;
};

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

constexpr std::array kPlans{
    TransferPlan{TransferMode::WriteKeys, true, writeKeys, false, &TransferWaits::afterKeyWrite, nullptr,
                 false, false},
    TransferPlan{TransferMode::ReadKeysAndLight, false, readKeys, false, &TransferWaits::beforeLightRead,
                 readKeyboardLight, true, true},
    TransferPlan{TransferMode::WriteLight, false, writeLight, true, &TransferWaits::afterLightTransfer,
                 nullptr, false, false},
    TransferPlan{TransferMode::ReadLight, false, readLight, true, &TransferWaits::afterLightTransfer, nullptr,
                 false, true},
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
                         KeyRefusal* refusal) {
    const TransferPlan* plan = planFor(mode);
    if (!plan) return TransferStep::First;
    // The library would skip a key it cannot take and send the rest, erasing that key on the keyboard.
    if (plan->writesKeys) {
        if (const auto refused = findKeyRefusal(job)) {
            if (refusal) *refusal = *refused;
            return TransferStep::Refused;
        }
    }
    if (!plan->first(job, &window)) return TransferStep::First;
    if (plan->postsFullBar) window.post(WM_TRANSFER_PROGRESS, kProgressFullScale, 0);
    const std::chrono::milliseconds wait = waits.*(plan->wait);
    if (waits.pause) {
        waits.pause(wait);
    } else {
        std::this_thread::sleep_for(wait);
    }
    if (plan->second && !plan->second(job)) return TransferStep::Second;
    return TransferStep::None;
}

void runTransferWorker(TransferMode mode, AppState& job, TovikWindow& window, const TransferWaits& waits) {
    const TransferStep step = runTransfer(mode, job, window, waits);
    const uintptr_t end = step == TransferStep::None      ? 0
                          : step == TransferStep::Refused ? kTransferRefused
                                                          : kTransferFailed;
    window.post(WM_TRANSFER_DONE, end, 0);
}

void applyTransferResult(TransferMode mode, const AppState& job, AppState& state) {
    const TransferPlan* plan = planFor(mode);
    if (!plan) return;
    if (plan->bringsKeys) {
        state.modes = job.modes;
        state.hwCodes = job.hwCodes;
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
            state.comboKeys[slot].assign(job.comboKeys[slot]);
    }
    if (plan->bringsLight) {
        // Area 0 carries no key and is never read.
        for (int32_t a = 1; a < kAreaCount; ++a)
            state.areas[a] = job.areas[a];
    }
}

} // namespace tovik
