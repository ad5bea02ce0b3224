// Profile import: the fuzzer's bytes as a profile. A profile that is refused leaves the configuration
// as it was; one that is taken exports to a profile that imports and exports to the same bytes, and a
// key changed and saved over the imported text reads back as the configuration with that change.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/AppState.h"
#include "model/Profile.h"

namespace {

const tovik::AppState& startState() {
    static const tovik::AppState state = [] {
        tovik::AppState s;
        s.buildKeyTables();
        s.resetToDefaults(1);
        return s;
    }();
    return state;
}

// The configuration a profile's bytes import to, as the bytes a whole export gives.
std::string reimported(const std::string& bytes) {
    tovik::AppState state = startState();
    if (!tovik::importProfileBytes(state, bytes)) __builtin_trap();
    return tovik::exportProfileBytes(state);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const std::string startText = tovik::exportProfileBytes(startState());
    tovik::AppState state = startState();
    tovik::ProfileText text;
    if (!tovik::importProfileBytes(state, std::string(reinterpret_cast<const char*>(data), size), text)) {
        if (tovik::exportProfileBytes(state) != startText) __builtin_trap();
        return 0;
    }
    const std::string first = tovik::exportProfileBytes(state);
    if (reimported(first) != first) __builtin_trap();

    // Esc on the top layer becomes the A key, saved as an edit saves it.
    const int32_t esc = tovik::AppState::slotIndex(1, 0);
    state.modes[static_cast<std::size_t>(esc)] = static_cast<int32_t>(tovik::AssignKind::Single);
    state.hwCodes[static_cast<std::size_t>(esc)] = 4;
    state.comboKeys[static_cast<std::size_t>(esc)] = tovik::ViewList();
    const int32_t changed[] = {esc};
    if (reimported(tovik::exportChangedKeysBytes(state, text, changed)) != tovik::exportProfileBytes(state))
        __builtin_trap();
    return 0;
}
