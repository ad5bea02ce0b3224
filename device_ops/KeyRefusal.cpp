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
    switch (a[kSelectorAt]) {
    case kArrayNormal:
        if (static_cast<std::size_t>(a[normal_at::kCount]) > kMaxNormalCodes)
            return KeyRefusal{0, 0, RefusalReason::TooManyComboCodes, a[normal_at::kCount], kMaxNormalCodes};
        break;
    case kArrayContinuous:
        if (static_cast<std::size_t>(a[continuous_at::kCount]) > kMaxContinuousCodes)
            return KeyRefusal{0, 0, RefusalReason::TooManyEmulationCodes, a[continuous_at::kCount],
                              kMaxContinuousCodes};
        break;
    case kArrayMacro: {
        const int32_t playMode = a[macro_at::kPlayMode];
        if (playMode < 0 || playMode >= kMacroPlayModes)
            return KeyRefusal{0, 0, RefusalReason::UnknownMacroPlayMode, playMode, kMacroPlayModes};
        const auto limit = static_cast<int64_t>(maxMacroSteps(a[macro_at::kStepDelayFlag] != 0));
        if (a[macro_at::kCount] > limit)
            return KeyRefusal{0, 0, RefusalReason::MacroTooLong, a[macro_at::kCount], limit};
        break;
    }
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
