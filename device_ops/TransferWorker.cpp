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
    int mode;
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
    TransferPlan{kModeWriteKeys, writeKeys, false, &TransferWaits::afterKeyWrite, nullptr, false, false},
    TransferPlan{kModeReadKeysAndLight, readKeys, false, &TransferWaits::beforeLightRead, readKeyboardLight,
                 true, true},
    TransferPlan{kModeWriteLight, writeLight, true, &TransferWaits::afterLightTransfer, nullptr, false,
                 false},
    TransferPlan{kModeReadLight, readLight, true, &TransferWaits::afterLightTransfer, nullptr, false, true},
};

const TransferPlan* planFor(int mode) {
    for (const auto& plan : kPlans) {
        if (plan.mode == mode) return &plan;
    }
    return nullptr;
}

} // namespace

bool isTransferMode(int mode) {
    return planFor(mode) != nullptr;
}

void runTransferWorker(int mode, AppState& job, TovikWindow& window, const TransferWaits& waits) {
    const TransferPlan* plan = planFor(mode);
    bool ok = plan && plan->first(job, &window);
    if (ok) {
        if (plan->postsFullBar) window.post(WM_TRANSFER_PROGRESS, kLightTransferProgress, 0);
        const std::chrono::milliseconds wait = waits.*(plan->wait);
        if (waits.pause) {
            waits.pause(wait);
        } else {
            std::this_thread::sleep_for(wait);
        }
        if (plan->second) ok = plan->second(job);
    }
    window.post(WM_TRANSFER_DONE, ok ? 0 : kTransferFailed, 0);
}

void applyTransferResult(int mode, const AppState& job, AppState& state) {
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
