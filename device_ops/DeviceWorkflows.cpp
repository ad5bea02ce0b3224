#include "device_ops/DeviceWorkflows.h"

#include <array>
#include <cstdio>

#include "TovikHWI/KeyArray.h"
#include "TovikHWI/LumarHWI.h"
#include "model/KeyCodes.h"

namespace tovik {
namespace {

// Capacity of the array a definition is read into, as the device library expects.
constexpr std::size_t kKeyArrayCapacity = 65536;
using hwi::kArrayContinuous;
using hwi::kArrayMacro;
using hwi::kArrayNormal;

// The left double click has no code of its own: the keyboard clicks twice.
constexpr int32_t kLeftClickHw = 130;

// What a single code read back from the keyboard is. Ranges are checked in order; the
// first that holds wins. 160 is an ordinary key although it lies among the functions.
struct CodeRange {
    HwCodeRange codes;
    AssignKind kind;
};
constexpr std::array kReadKinds{
    CodeRange{{kExtraKeyHwCode, kExtraKeyHwCode}, AssignKind::Single},
    CodeRange{kMultimediaHwCodes, AssignKind::Multimedia},
    CodeRange{kMouseHwCodes, AssignKind::Mouse},
    CodeRange{{kFunctionHwCodes.first, kLastReadFunctionHwCode}, AssignKind::Function},
    CodeRange{kPowerHwCodes, AssignKind::Power},
};

AssignKind kindOfReadCode(int32_t hw) {
    for (const auto& r : kReadKinds)
        if (r.codes.contains(hw)) return r.kind;
    return AssignKind::Single;
}

// The view rows a list read from the keyboard is given (kept in profiles exported after a read): a
// combination's, and a macro's or an emulation's.
constexpr int32_t kReadComboViewRows = 6;
constexpr int32_t kReadListViewRows = 9;

// A list read from the keyboard: starts from a fresh list and receives its items one by one.
ViewList newList(int32_t sizeOfView) {
    ViewList list;
    list.SizeOfView = sizeOfView;
    return list;
}

// Layer-major order: the keyboard numbers its slots that way.
template <typename F> bool forEachSlot(F&& visit) {
    bool ok = true;
    for (int32_t level = 0; level < kLayerCount; ++level)
        for (int32_t key = 1; key <= kKeyCount; ++key)
            ok = visit(level, key, AppState::slotIndex(key, level)) && ok;
    return ok;
}

} // namespace

std::optional<std::vector<int32_t>> keyArrayForSlot(const AppState& state, int32_t slot) {
    if (slot < 0 || slot >= kSlotCount) return std::nullopt;
    const int32_t mode = state.modes[slot];
    const int32_t hw = state.hwCodes[slot];
    const ViewList& list = state.comboKeys[slot];
    const auto n = static_cast<int32_t>(list.size());

    std::vector<int32_t> a;
    auto appendValues = [&] {
        for (const auto& item : list.items())
            a.push_back(state.valueForLabel(item));
    };
    switch (static_cast<AssignKind>(mode)) {
    case AssignKind::Combo:
        a = {kArrayNormal, n}; // in the order of hwi::normal_at
        appendValues();
        break;
    case AssignKind::Macro:
        // In the order of hwi::macro_at.
        a = {kArrayMacro,
             list.PlayMode,
             list.PlayMode == 0 ? list.Cycles : 0,
             list.IsAutoInterval ? 0 : 1,
             list.IsAutoInterval ? list.Delay : 0,
             list.IsAutoInterval ? n : (n + 1) / 2};
        appendValues();
        break;
    case AssignKind::Emulation:
        a = {kArrayContinuous, list.Delay, n}; // in the order of hwi::continuous_at
        appendValues();
        break;
    default:
        if (mode <= 0) return std::nullopt;
        if (hw == kDoubleClickHwCode)
            a = {kArrayNormal, 2, kLeftClickHw, kLeftClickHw};
        else
            a = {kArrayNormal, 1, hw};
    }
    if (a.size() > kKeyArrayCapacity) return std::nullopt;
    return a;
}

void storeKeyArray(AppState& state, int32_t slot, std::span<const int32_t> d) {
    if (slot < 0 || slot >= kSlotCount) return;
    auto at = [&](std::size_t i) { return i < d.size() ? d[i] : 0; };
    // Item count of a list definition, checked against what the array holds.
    auto count = [&](std::size_t index, std::size_t first, std::size_t per) -> int32_t {
        const int32_t n = at(index);
        if (n <= 0 || first > d.size() || (static_cast<std::size_t>(n) - 1) * per + 1 > d.size() - first)
            return 0;
        return n;
    };

    int32_t& mode = state.modes[slot];
    switch (at(hwi::kSelectorAt)) {
    case kArrayNormal: {
        using namespace hwi::normal_at;
        const int32_t n = at(kCount);
        if (n == 1) {
            state.hwCodes[slot] = at(kCodes);
            mode = static_cast<int32_t>(kindOfReadCode(at(kCodes)));
        } else if (n == 2 && at(kCodes) == kLeftClickHw && at(kCodes + 1) == kLeftClickHw) {
            mode = static_cast<int32_t>(AssignKind::Mouse);
            state.hwCodes[slot] = kDoubleClickHwCode;
        } else if (const int32_t codes = count(kCount, kCodes, 1); codes > 0) {
            ViewList list = newList(kReadComboViewRows);
            for (int32_t i = 0; i < codes; ++i)
                list.append(state.labelForHwCode(at(kCodes + static_cast<std::size_t>(i))));
            mode = static_cast<int32_t>(AssignKind::Combo);
            state.comboKeys[slot].assign(list);
        } else {
            mode = static_cast<int32_t>(AssignKind::NotSet);
        }
        break;
    }
    case kArrayContinuous: {
        using namespace hwi::continuous_at;
        const int32_t n = count(kCount, kCodes, 1);
        if (n == 0) {
            mode = static_cast<int32_t>(AssignKind::NotSet);
            break;
        }
        ViewList list = newList(kReadListViewRows);
        list.Delay = at(kInterval);
        for (int32_t i = 0; i < n; ++i)
            list.append(state.labelForHwCode(at(kCodes + static_cast<std::size_t>(i))));
        mode = static_cast<int32_t>(AssignKind::Emulation);
        state.comboKeys[slot].assign(list);
        break;
    }
    case kArrayMacro: {
        using namespace hwi::macro_at;
        const bool stepDelays = at(kStepDelayFlag) != 0;
        const int32_t n = count(kCount, kSteps, stepDelays ? 2 : 1);
        if (n == 0) {
            mode = static_cast<int32_t>(AssignKind::NotSet);
            break;
        }
        ViewList list = newList(kReadListViewRows);
        list.PlayMode = at(kPlayMode);
        list.Cycles = at(kCycles);
        list.IsAutoInterval = !stepDelays;
        list.Delay = at(kInterval);
        for (int32_t i = 0; i < n; ++i) {
            const auto step = static_cast<std::size_t>(i);
            if (!stepDelays) {
                list.append(state.labelForHwCode(at(kSteps + step)));
                continue;
            }
            // Each step but the first is preceded by the delay after the step before it.
            if (i > 0) list.append(delayLabel(at(kSteps + 2 * step - 1)));
            list.append(state.labelForHwCode(at(kSteps + 2 * step)));
        }
        mode = static_cast<int32_t>(AssignKind::Macro);
        state.comboKeys[slot].assign(list);
        break;
    }
    default:
        mode = static_cast<int32_t>(AssignKind::NotSet);
    }
}

bool writeKeyboardKeys(AppState& state, TovikWindow* window) {
    CLumarHWI* device = state.device;
    if (!device || !device->prepare()) return false;
    const bool allPassed = forEachSlot([&](int32_t level, int32_t key, int32_t slot) {
        if (state.modes[slot] <= 0) return true;
        const auto array = keyArrayForSlot(state, slot);
        return array && device->setKeyConfiguration(level, key, *array);
    });
    // Every slot goes out even when one was refused: the keyboard then holds that key empty
    // rather than keeping a stale one, and the failure is still reported.
    const bool written = device->writeKeyConfigurationToDev(window);
    return allPassed && written;
}

bool readKeyboardKeys(AppState& state, TovikWindow* window) {
    CLumarHWI* device = state.device;
    if (!device) return false;
    // The keyboard sends nothing for an empty slot and the library keeps what its table held for
    // such a slot, so the read starts from an empty table: otherwise a key written earlier and since
    // emptied on the keyboard would be read back as still there.
    // A failed read leaves the model as it was: the library's table may hold half a read.
    if (!device->prepare() || !device->readKeyDefinationFromDev(window)) return false;
    std::vector<int32_t> array(kKeyArrayCapacity);
    return forEachSlot([&](int32_t level, int32_t key, int32_t slot) {
        std::fill_n(array.begin(), 8, 0);
        if (!device->getKeyConfiguration(level, key, array)) return false;
        storeKeyArray(state, slot, array);
        return true;
    });
}

bool writeKeyboardLight(AppState& state) {
    CLumarHWI* device = state.device;
    if (!device) return false;
    std::array<int32_t, CLumarHWI::kLightAreaEntries> light{};
    for (int32_t a = 1; a < kAreaCount; ++a) {
        const auto& area = state.areas[a];
        light[3 * (a - 1)] = area.Red;
        light[3 * (a - 1) + 1] = area.Green;
        light[3 * (a - 1) + 2] = area.Blue;
    }
    return device->setKeyboardLightArea(light);
}

bool readKeyboardLight(AppState& state) {
    CLumarHWI* device = state.device;
    if (!device) return false;
    std::array<int32_t, CLumarHWI::kLightAreaEntries> light{};
    if (!device->readKeyLightFromDev() || !device->getKeyboardLightArea(light)) return false;
    for (int32_t a = 1; a < kAreaCount; ++a)
        state.areas[a] = {light[3 * (a - 1)], light[3 * (a - 1) + 1], light[3 * (a - 1) + 2]};
    return true;
}

} // namespace tovik
