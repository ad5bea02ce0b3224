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
    TransferPlan{TransferMode::WriteKeys, writeKeys, false, &TransferWaits::afterKeyWrite, nullptr, false,
                 false},
    TransferPlan{TransferMode::ReadKeysAndLight, readKeys, false, &TransferWaits::beforeLightRead,
                 readKeyboardLight, true, true},
    TransferPlan{TransferMode::WriteLight, writeLight, true, &TransferWaits::afterLightTransfer, nullptr,
                 false, false},
    TransferPlan{TransferMode::ReadLight, readLight, true, &TransferWaits::afterLightTransfer, nullptr, false,
                 true},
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

TransferStep runTransfer(TransferMode mode, AppState& job, TovikWindow& window, const TransferWaits& waits) {
    const TransferPlan* plan = planFor(mode);
    if (!plan || !plan->first(job, &window)) return TransferStep::First;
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
    const bool ok = runTransfer(mode, job, window, waits) == TransferStep::None;
    window.post(WM_TRANSFER_DONE, ok ? 0 : kTransferFailed, 0);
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
