/*
 * Wraps a transfer with KeyboardCopies. Before a write it may read the keyboard into a first copy.
 * After a transfer it builds what the keyboard now holds from the job and the newest copy, and
 * saves that. Failures go into TransferCopies instead of being returned.
 */
#include "device_ops/TransferCopies.h"

#include <memory>
#include <thread>

#include "TovikHWI/TovikWindow.h"
#include "device_ops/DeviceWorkflows.h"
#include "device_ops/TransferWorker.h"

namespace tovik {

namespace {

// Copies belong to one of the keyboard types; a device of no known type has none.
bool knownType(int32_t type) {
    return type >= 1 && type <= kDeviceTypeCount;
}

// Only a failed save touches copies, and it overwrites any earlier problem. A successful save
// leaves an earlier FirstReadFailed in place.
void recordSave(const KeyboardCopies::Saved& saved, TransferCopies& copies) {
    if (saved.ok) return;
    copies.problem = CopyProblem::CannotSave;
    copies.detail = saved.error;
}

// Takes every key-side field, catalogues included, and leaves the backlight areas of to as they
// were.
void copyKeys(const AppState& from, AppState& to) {
    to.modes = from.modes;
    to.hwCodes = from.hwCodes;
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        to.comboKeys[slot].assign(from.comboKeys[slot]);
    // The catalogues are the program's, not the keyboard's: they go with the keys that were written.
    to.predefinedCombos.assign(from.predefinedCombos);
    to.predefinedMacros.assign(from.predefinedMacros);
    to.predefinedEmus.assign(from.predefinedEmus);
}

} // namespace

void keepFirstCopy(const AppState& job, TovikWindow& window, const TransferWaits& waits,
                   TransferCopies& copies) {
    if (!copies.readBeforeFirstWrite || !knownType(job.deviceType)) return;
    const KeyboardCopies store(copies.folder);
    auto held = std::make_unique<AppState>(job);
    // An existing copy means no read is made, and held is dropped.
    if (store.loadLatest(job.deviceType, *held)) return;

    // What the keyboard holds has no catalogues: they are the program's.
    held->predefinedCombos.clear();
    held->predefinedMacros.clear();
    held->predefinedEmus.clear();
    copies.readFirst = true;
    // The stage is posted before the read, so the key read's progress belongs to it. Transfer is
    // posted back whatever the read's outcome.
    window.post(WM_TRANSFER_STAGE, static_cast<uintptr_t>(TransferStage::ReadBeforeFirstWrite), 0);
    bool read = readKeyboardKeys(*held, &window);
    if (read) {
        if (waits.pause) {
            waits.pause(waits.beforeLightRead);
        } else {
            std::this_thread::sleep_for(waits.beforeLightRead);
        }
        read = readKeyboardLight(*held);
    }
    window.post(WM_TRANSFER_STAGE, static_cast<uintptr_t>(TransferStage::Transfer), 0);
    if (!read) {
        copies.problem = CopyProblem::FirstReadFailed;
        return;
    }
    recordSave(store.save(*held, job.deviceType, CopyReason::BeforeFirstWrite), copies);
}

void keepCopy(const AppState& job, bool keys, bool light, CopyReason reason, TransferCopies& copies) {
    if (!knownType(job.deviceType)) return;
    const KeyboardCopies store(copies.folder);
    auto held = std::make_unique<AppState>(job);
    // When the transfer covered one part only, the other part comes from the newest copy; without
    // a copy, job's own values stay. After a backlight write, for example, the keys come from the
    // copy.
    if (!(keys && light)) {
        auto latest = std::make_unique<AppState>();
        if (store.loadLatest(job.deviceType, *latest)) {
            if (!keys) copyKeys(*latest, *held);
            if (!light) held->areas = latest->areas;
        }
    }
    recordSave(store.save(*held, job.deviceType, reason), copies);
}

} // namespace tovik
