#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "HidBackend.h"

namespace tovik::fuzz {

// A keyboard for discovery (vendor 0483, product 4011, interface 1) whose transport takes
// every write and answers reads with the fuzzer's bytes, 64 per report; after the last
// byte it answers `endPayload` once, so that most inputs reach the code after the read,
// and then nothing.
class FuzzKeyboard : public hwi::HidBackend {
public:
    FuzzKeyboard(std::span<const uint8_t> data, std::array<uint8_t, hwi::kPayloadSize> endPayload)
        : data(data), end(endPayload) {}

    std::vector<hwi::HidInterfaceInfo> enumerate() override;
    std::unique_ptr<hwi::HidTransport> open(const std::string& path, hwi::OpenError& error) override;

    std::span<const uint8_t> data;
    std::array<uint8_t, hwi::kPayloadSize> end;
};

// Makes discovery see only this keyboard.
void selectFuzzKeyboard(std::span<const uint8_t> data, std::array<uint8_t, hwi::kPayloadSize> endPayload);

} // namespace tovik::fuzz
