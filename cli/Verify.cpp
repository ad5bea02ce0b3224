/*
 * Reads the keys back after a write and compares them with what the write should have left.
 * whatTheKeyboardCanHold rebuilds the written state through the key arrays, so the comparison
 * expects only what those arrays carry. readKeyboardKeys fills a copy while TerminalProgress shows
 * the bar. The comparison stops at the first slot that differs and reports it.
 */
#include "cli/Verify.h"

#include <cstdio>
#include <memory>

#include "cli/ExitCode.h"
#include "cli/ProfileFiles.h"
#include "cli/TerminalProgress.h"
#include "device_ops/DeviceWorkflows.h"
#include "facts/KeyboardFacts.h"
#include "model/FunctionText.h"
#include "model/SlotCompare.h"

namespace tovik::cli {

namespace {

// The value the last progress message of a key read carries.
constexpr int kLastKeyProgress = 167;
constexpr int kSlotsWritten = tovik::kKeyboardSlotCount;

// The state with its slots replaced by what a read of the written arrays gives.
std::unique_ptr<AppState> whatTheKeyboardCanHold(const AppState& written) {
    auto expected = std::make_unique<AppState>(written);
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        // Every slot starts as not set, so a slot with mode 0 or less is expected to read back
        // empty.
        expected->modes[slot] = static_cast<int32_t>(AssignKind::NotSet);
        if (written.modes[slot] <= 0) continue;
        // A slot for which keyArrayForSlot gives nothing also stays not set.
        if (const auto array = keyArrayForSlot(written, slot)) storeKeyArray(*expected, slot, *array);
    }
    return expected;
}

} // namespace

int verifyKeys(const AppState& written) {
    const auto expected = whatTheKeyboardCanHold(written);
    // The read starts from the written state so that its catalogues name the macros it finds.
    auto read = std::make_unique<AppState>(written);
    TerminalProgress progress("Reading keys back", kLastKeyProgress);
    const bool ok = readKeyboardKeys(*read, &progress);
    // The bar's line is ended before any message, so fail does not write onto a half-drawn bar.
    progress.finish();
    if (!ok) {
        // steps counts the progress messages received before the failure.
        fail("verify: reading the keys back failed after " + std::to_string(progress.steps()) +
             " keys; check the keyboard connection");
        return kTransferFailed;
    }
    // Layers outside, keys inside: the one report is the lowest key of the lowest layer that
    // differs.
    for (int32_t level = 0; level < kLayerCount; ++level)
        for (int32_t key = 1; key <= kKeyCount; ++key) {
            const int32_t slot = AppState::slotIndex(key, level);
            if (sameFunction(*expected, *read, slot)) continue;
            const std::string held = describeSlot(*read, slot, tovik::kEnglish);
            const std::string sent = describeSlot(*expected, slot, tovik::kEnglish);
            std::string line = "verify: " + keyPlace(key, level) + ": the keyboard holds \"" + held +
                               "\" instead of \"" + sent + "\"";
            // When both descriptions read the same, the difference lies inside the list, so the
            // first differing item is added.
            if (held == sent) line += firstItemDifference(expected->comboKeys[slot], read->comboKeys[slot]);
            fail(line);
            return kTransferFailed;
        }
    // kSlotsWritten is the keyboard's slot count, printed as the number of keys.
    std::printf("Verified: the keyboard holds all %d keys as written.\n", kSlotsWritten);
    return kSuccess;
}

} // namespace tovik::cli
