// Key records from the keyboard: the fuzzer's bytes answer the key read, then the end marker.
// What was read goes through the workflow into the model, and the library writes back the
// records it decoded.
#include <cstddef>
#include <cstdint>

#include "FuzzKeyboard.h"
#include "TovikHWI/LumarHWI.h"
#include "device_ops/DeviceWorkflows.h"
#include "model/AppState.h"

namespace {

const tovik::AppState& freshState() {
    static const tovik::AppState state = [] {
        tovik::AppState s;
        s.buildKeyTables();
        s.resetToDefaults(1);
        return s;
    }();
    return state;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::array<uint8_t, tovik::hwi::kPayloadSize> end{};
    end[0] = 0xF6;
    tovik::fuzz::selectFuzzKeyboard({data, size}, end);

    CLumarHWI device;
    if (!device.__createDev()) __builtin_trap();
    tovik::AppState state = freshState();
    state.device = &device;
    if (tovik::readKeyboardKeys(state, nullptr)) device.writeKeyConfigurationToDev(nullptr);
    state.device = nullptr;
    return 0;
}
