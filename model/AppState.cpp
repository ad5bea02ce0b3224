/*
 * Answers default-layout questions and resets the model. defaultHwCode reads the per-type default
 * table after checking its bounds. kindForHwCode classifies a hardware code by the first range of
 * kKindRanges that holds it. resetToDefaults empties the catalogues and every slot list, then
 * gives each slot a code and the kind that code maps to.
 */
#include "model/AppState.h"

#include "model/DefaultLayouts.h"
#include "model/KeyCodes.h"

namespace tovik {

namespace {

// An inclusive range of hardware codes and the kind its codes have.
struct KindRange {
    int32_t first;
    int32_t last;
    AssignKind kind;
};

// First matching range wins; codes in no range are Single keys. 160, the extra key
// left of Z, lies among the functions but is a key.
constexpr KindRange kKindRanges[] = {
    {kExtraKeyHwCode, kExtraKeyHwCode, AssignKind::Single},
    {0, 0, AssignKind::NotSet},
    {kPowerHwCodes.first, kPowerHwCodes.last, AssignKind::Power},
    {kMultimediaHwCodes.first, kMultimediaHwCodes.last, AssignKind::Multimedia},
    {kMouseHwCodes.first, kMouseHwCodes.last, AssignKind::Mouse},
    {kFunctionHwCodes.first, kLastHwCode, AssignKind::Function},
};

} // namespace

int32_t AppState::defaultHwCode(int32_t type, int32_t keyId, int32_t level) {
    if (type < 1 || type > kDeviceTypeCount || keyId < 0 || keyId > kKeyCount || level < 0 ||
        level >= kLayerCount)
        return 0;
    // Types count from 1 while table rows count from 0, so type 1 reads row 0.
    return defaultHwTable[type - 1][slotIndex(keyId, level)];
}

int32_t AppState::defaultHwCode(int32_t keyId, int32_t level) const {
    return defaultHwCode(deviceType, keyId, level);
}

AssignKind AppState::kindForHwCode(int32_t hwCode) {
    // Ranges are tried in order, so the extra key's own range, listed first, wins over the
    // function range that also holds its code.
    for (const auto& r : kKindRanges)
        if (hwCode >= r.first && hwCode <= r.last) return r.kind;
    return AssignKind::Single;
}

void AppState::resetToDefaults(int32_t type) {
    predefinedMacros.clear();
    predefinedMacros.SizeOfView = kMacroViewRows;
    predefinedCombos.clear();
    predefinedCombos.SizeOfView = kComboViewRows;
    predefinedEmus.clear();
    predefinedEmus.SizeOfView = kEmulationViewRows;

    // For an unknown type the loop still runs: each slot keeps its hardware code, but its list is
    // emptied and its kind recomputed from that code.
    const bool known = type >= 1 && type <= kDeviceTypeCount;
    for (int32_t slot = 0; slot < kSlotCount; ++slot) {
        if (known) hwCodes[slot] = defaultHwTable[type - 1][slot];
        comboKeys[slot].clear();
        // The kind follows from the code alone, so a slot that was a Macro or Combo takes whatever
        // kind its hardware code maps to.
        modes[slot] = static_cast<int32_t>(kindForHwCode(hwCodes[slot]));
    }
}

} // namespace tovik
