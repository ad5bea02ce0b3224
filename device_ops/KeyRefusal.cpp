/*
 * Finds what the keyboard would refuse and what the editor would warn about in a profile's key
 * slots. refusalOf builds a slot's array with keyArrayForSlot and compares its counts and macro
 * play mode with the device library's limits. findKeyRefusal returns the first refused assigned
 * slot in layer-major order and fills in the layer and key that refusalOf leaves at zero.
 * checkKeySlots walks every slot and collects findings: a refusal flagged true, followed by
 * SlotWarnings entries flagged false for editor limits, unknown labels, long delays and codes that
 * do not fit the slot's kind.
 */
#include "device_ops/KeyRefusal.h"

#include <array>

#include "TovikHWI/KeyArray.h"
#include "device_ops/DeviceWorkflows.h"
#include "model/EditorLimits.h"
#include "model/KeyCodes.h"

namespace tovik {
namespace {

using namespace tovik::hwi;

// The refusal of one slot's array, as the device library would refuse it.
std::optional<KeyRefusal> refusalOf(const AppState& state, int32_t slot) {
    // Both callers pass only slots with a mode above 0, so a missing array here means the list is
    // too long.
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
            // With recorded delays the list alternates steps and delays, so 7 items are (7+1)/2 =
            // 4 steps, the same count keyArrayForSlot puts in the array.
            const bool withDelays = !list.IsAutoInterval;
            return KeyRefusal{0, 0, RefusalReason::MacroTooLong, withDelays ? (items + 1) / 2 : items,
                              static_cast<int64_t>(hwi::maxMacroSteps(withDelays))};
        }
        }
    }
    const std::vector<int32_t>& a = *array;
    switch (a[kSelectorAt]) {
    case kArrayNormal:
        // The count comes from a list size, so it is never negative and the cast keeps its value.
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
        // The limit carries the number of play modes, so refusalText names limit-1 as the highest
        // mode it knows.
        if (playMode < 0 || playMode >= kMacroPlayModes)
            return KeyRefusal{0, 0, RefusalReason::UnknownMacroPlayMode, playMode, kMacroPlayModes};
        // The step limit depends on whether the array carries per-step delays, read from the same
        // flag the array was built with.
        const auto limit = static_cast<int64_t>(hwi::maxMacroSteps(a[macro_at::kStepDelayFlag] != 0));
        if (a[macro_at::kCount] > limit)
            return KeyRefusal{0, 0, RefusalReason::MacroTooLong, a[macro_at::kCount], limit};
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

// Codes each single-code kind may carry.
struct CodeRange {
    AssignKind kind;
    HwCodeRange codes;
};
// A kind may have several rows: Mouse also takes the double-click code, which keyArrayForSlot
// sends as two left clicks.
constexpr std::array kCodeRanges{
    CodeRange{AssignKind::Single, kKeyHwCodes},
    CodeRange{AssignKind::Single, {kExtraKeyHwCode, kExtraKeyHwCode}},
    CodeRange{AssignKind::Multimedia, kMultimediaHwCodes},
    CodeRange{AssignKind::Mouse, kMouseHwCodes},
    CodeRange{AssignKind::Mouse, {kDoubleClickHwCode, kDoubleClickHwCode}},
    CodeRange{AssignKind::Function, kFunctionHwCodes},
    CodeRange{AssignKind::Power, kPowerHwCodes},
};

bool codeFitsKind(AssignKind kind, int32_t hw) {
    // The extra key's code fits only Single; it is turned away for Function even where
    // kFunctionHwCodes would contain it.
    if (kind == AssignKind::Function && hw == kExtraKeyHwCode) return false;
    for (const auto& r : kCodeRanges)
        if (r.kind == kind && r.codes.contains(hw)) return true;
    return false;
}

// The warnings about one slot, each after `at`.
class SlotWarnings {
public:
    SlotWarnings(const AppState& state, std::string at, std::vector<KeyFinding>& out)
        : state_(state), at_(std::move(at)), out_(out) {}

    // Warnings are flagged false, which keeps them apart from the refusals that checkSlot adds as
    // true.
    void add(const std::string& what) { out_.push_back({false, at_ + what}); }

    // Items are numbered from 1. A delay label where delays are not allowed, or a label
    // valueForLabel maps to 0, is reported as sent as 0.
    void items(const ViewList& list, bool delaysAllowed) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string& item = list.items()[i];
            const std::string named = "item " + std::to_string(i + 1) + " \"" + item + "\"";
            const auto ms = delayOfLabel(item);
            if (ms && delaysAllowed) {
                // A delay longer than the editor allows is only warned about; it still goes out as
                // a delay.
                if (!kStepDelay.contains(*ms))
                    add(named + " is longer than the " + std::to_string(kStepDelay.maximum) +
                        " ms the editor allows for a delay");
                continue;
            }
            if (ms || state_.valueForLabel(item) == 0) add(named + " is no key name and would be sent as 0");
        }
    }

    // The editor's limit on a list, unless the keyboard refuses the list anyway.
    void count(std::size_t count, std::size_t limit, const char* what, const char* unit, bool refused) {
        // A list the keyboard already refuses gets that refusal alone, not also the editor's
        // warning about the same length.
        if (count > limit && !refused)
            add(std::string(what) + " has " + std::to_string(count) + " " + unit +
                "; the editor allows at most " + std::to_string(limit) + " " + unit);
    }

    void range(const char* what, int32_t value, const EditorRange& range, const char* unit) {
        if (!range.contains(value))
            add(std::string(what) + " " + std::to_string(value) + unit + " is outside " + range.text());
    }

private:
    const AppState& state_;
    std::string at_;
    std::vector<KeyFinding>& out_;
};

void checkSlot(const AppState& state, int32_t layer, int32_t key, std::vector<KeyFinding>& out) {
    const int32_t slot = AppState::slotIndex(key, layer);
    const int32_t mode = state.modes[slot];
    const ViewList& list = state.comboKeys[slot];
    const std::string at = keyPlaceText(layer, key);
    // Power is the highest mode accepted; an unknown mode gets this single finding and no further
    // checks.
    if (mode < 0 || mode > static_cast<int32_t>(AssignKind::Power)) {
        out.push_back({false, at + "unknown mode " + std::to_string(mode)});
        return;
    }
    // NotSet (0) is never refused: an empty slot is not sent.
    const auto refusal = mode > 0 ? refusalOf(state, slot) : std::nullopt;
    if (refusal) out.push_back({true, at + refusalText(*refusal)});
    const bool refused = refusal.has_value();
    SlotWarnings warn(state, at, out);
    switch (static_cast<AssignKind>(mode)) {
    case AssignKind::NotSet:
        break;
    case AssignKind::Combo:
        warn.count(list.size(), kMaxComboKeys, "the combination", "keys", refused);
        warn.items(list, false);
        break;
    case AssignKind::Emulation:
        warn.count(list.size(), kMaxEmulationKeys, "the emulation", "keys", refused);
        warn.items(list, false);
        warn.range("emulation interval", list.Delay, kEmulationInterval, " ms");
        break;
    case AssignKind::Macro:
        // The editor's limit is compared with the item count, so with recorded delays the delay
        // items count as well.
        warn.count(list.size(), macroStepLimit(list.IsAutoInterval),
                   list.IsAutoInterval ? "the macro with a fixed interval" : "the macro with recorded delays",
                   "steps", refused);
        warn.items(list, !list.IsAutoInterval);
        // The repeat count is checked only for play mode 0 and the interval only for a fixed
        // interval, the cases where keyArrayForSlot sends those values.
        if (list.PlayMode == 0) warn.range("macro repeat count", list.Cycles, kMacroCycles, "");
        if (list.IsAutoInterval) warn.range("macro interval", list.Delay, kMacroInterval, " ms");
        break;
    // Single, Multimedia, Mouse, Function and Power slots carry one code, which must lie in a
    // range of their kind.
    default:
        if (!codeFitsKind(static_cast<AssignKind>(mode), state.hwCodes[slot]))
            warn.add("code " + std::to_string(state.hwCodes[slot]) + " is out of range for mode " +
                     std::to_string(mode));
    }
}

} // namespace

std::optional<KeyRefusal> findKeyRefusal(const AppState& state) {
    for (int32_t layer = 0; layer < kLayerCount; ++layer) {
        for (int32_t key = 1; key <= kKeyCount; ++key) {
            const int32_t slot = AppState::slotIndex(key, layer);
            // Unassigned slots are skipped; they produce no array and so cannot be refused.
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

std::string keyPlaceText(int32_t layer, int32_t key) {
    // The trailing ": " lets the finding's text follow directly.
    return std::string(layer == 0 ? "top layer" : "Fn layer") + ", key " + std::to_string(key) + ": ";
}

std::string refusalText(const KeyRefusal& refusal) {
    const std::string value = std::to_string(refusal.value);
    const std::string limit = std::to_string(refusal.limit);
    switch (refusal.reason) {
    case RefusalReason::TooManyComboCodes:
        return "the combination has " + value + " codes; the keyboard cannot hold more than " + limit +
               " codes";
    case RefusalReason::TooManyEmulationCodes:
        return "the emulation has " + value + " codes; the keyboard cannot hold more than " + limit +
               " codes";
    case RefusalReason::UnknownMacroPlayMode:
        return "the macro play mode " + value + " is unknown; the keyboard knows the play modes 0 to " +
               std::to_string(refusal.limit - 1);
    case RefusalReason::MacroTooLong:
        return "the macro has " + value + " steps; the keyboard cannot hold more than " + limit + " steps";
    }
    // Reached only for a reason value outside the enumeration; it yields an empty line.
    return {};
}

std::vector<KeyFinding> checkKeySlots(const AppState& state) {
    std::vector<KeyFinding> findings;
    // Every slot is visited, unassigned ones included, so unknown negative modes are reported too.
    for (int32_t layer = 0; layer < kLayerCount; ++layer)
        for (int32_t key = 1; key <= kKeyCount; ++key)
            checkSlot(state, layer, key, findings);
    return findings;
}

} // namespace tovik
