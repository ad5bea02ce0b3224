#include "device_ops/KeyRefusal.h"

#include "TovikHWI/KeyArray.h"
#include "device_ops/DeviceWorkflows.h"

namespace tovik {
namespace {

using namespace tovik::hwi;

// The refusal of one slot's array, as the device library would refuse it.
std::optional<KeyRefusal> refusalOf(const AppState& state, int32_t slot) {
    const ViewList& list = state.comboKeys[slot];
    const auto array = keyArrayForSlot(state, slot);
    if (!array) {
        // Only a list too long for the array format has no array.
        const auto items = static_cast<int64_t>(list.size());
        switch (static_cast<AssignKind>(state.modes[slot])) {
        case AssignKind::Combo:
            return KeyRefusal{0, 0, RefusalReason::TooManyComboCodes, items, kMaxNormalCodes};
        case AssignKind::Emulation:
            return KeyRefusal{0, 0, RefusalReason::TooManyEmulationCodes, items, kMaxContinuousCodes};
        default: {
            const bool withDelays = !list.IsAutoInterval;
            return KeyRefusal{0, 0, RefusalReason::MacroTooLong, withDelays ? (items + 1) / 2 : items,
                              static_cast<int64_t>(maxMacroSteps(withDelays))};
        }
        }
    }
    const std::vector<int32_t>& a = *array;
    switch (a[0]) {
    case kArrayNormal:
        if (static_cast<std::size_t>(a[1]) > kMaxNormalCodes)
            return KeyRefusal{0, 0, RefusalReason::TooManyComboCodes, a[1], kMaxNormalCodes};
        break;
    case kArrayContinuous:
        if (static_cast<std::size_t>(a[2]) > kMaxContinuousCodes)
            return KeyRefusal{0, 0, RefusalReason::TooManyEmulationCodes, a[2], kMaxContinuousCodes};
        break;
    case kArrayMacro:
        if (a[1] < 0 || a[1] >= kMacroPlayModes)
            return KeyRefusal{0, 0, RefusalReason::UnknownMacroPlayMode, a[1], kMacroPlayModes};
        if (static_cast<std::size_t>(a[5]) > maxMacroSteps(a[3] != 0))
            return KeyRefusal{0, 0, RefusalReason::MacroTooLong, a[5],
                              static_cast<int64_t>(maxMacroSteps(a[3] != 0))};
        break;
    default:
        break;
    }
    return std::nullopt;
}

} // namespace

std::optional<KeyRefusal> findKeyRefusal(const AppState& state) {
    for (int32_t layer = 0; layer < kLayerCount; ++layer) {
        for (int32_t key = 1; key <= kKeyCount; ++key) {
            const int32_t slot = AppState::slotIndex(key, layer);
            if (state.modes[slot] <= 0) continue;
            if (auto refusal = refusalOf(state, slot)) {
                refusal->layer = layer;
                refusal->key = key;
                return refusal;
            }
        }
    }
    return std::nullopt;
}

} // namespace tovik
