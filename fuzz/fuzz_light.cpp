// Light data from the keyboard: the fuzzer's bytes answer the light read, then the end
// marker. What was read goes into the model and is written back.
#include <cstddef>
#include <cstdint>

#include "FuzzKeyboard.h"
#include "TovikHWI/LumarHWI.h"
#include "device_ops/DeviceWorkflows.h"
#include "model/AppState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::array<uint8_t, tovik::hwi::kPayloadSize> end{};
    end[1] = 0xE6;
    tovik::fuzz::selectFuzzKeyboard({data, size}, end);

    CLumarHWI device;
    if (!device.__createDev()) __builtin_trap();
    tovik::AppState state;
    state.device = &device;
    if (tovik::readKeyboardLight(state)) {
        for (const auto& area : state.areas)
            if (area.Red < 0 || area.Red > 255 || area.Green < 0 || area.Green > 255 || area.Blue < 0 ||
                area.Blue > 255)
                __builtin_trap();               // a colour outside 0..255 from eight bits of data
        (void)tovik::writeKeyboardLight(state); // any answer will do: the target looks for crashes
    }
    state.device = nullptr;
    return 0;
}
