// The option string of the virtual keyboard: parsed, and a keyboard made from what was
// accepted answers discovery, a version read and a light read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "VirtualKeyboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto options = tovik::hwi::parseVirtualKeyboardOptions(text, error);
    if (!options) {
        if (error.empty()) __builtin_trap(); // a refusal always says why
        return 0;
    }
    // A state file would make the fuzzer read and write files named by its input.
    if (!options->stateFile.empty()) return 0;
    auto keyboard = tovik::hwi::VirtualKeyboard::create(*options, error);
    if (!keyboard) return 0;
    for (const auto& info : keyboard->enumerate()) {
        tovik::hwi::OpenError why = tovik::hwi::OpenError::None;
        auto transport = keyboard->open(info.path, why);
        if (!transport) continue;
        std::array<uint8_t, tovik::hwi::kReportSize> report{};
        report[2] = 0xF9; // version request
        if (transport->write(report)) transport->read(report, 0);
        report.fill(0);
        report[2] = 0xE2; // light read request
        if (transport->write(report))
            for (int i = 0; i < 8 && transport->read(report, 0) > 0; ++i) {
            }
    }
    return 0;
}
