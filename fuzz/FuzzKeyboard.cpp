/*
 * Supplies a fuzz backend whose discovery lists one interface and whose open gives a transport fed
 * from the keyboard's data span. Each transport keeps its own read offset and end flag, so every
 * open replays the data from its first byte; selectFuzzKeyboard installs the backend.
 */
#include "FuzzKeyboard.h"

#include <algorithm>

#include "Discovery.h"

namespace tovik::fuzz {

namespace {

class FuzzTransport : public hwi::HidTransport {
public:
    explicit FuzzTransport(FuzzKeyboard& keyboard) : keyboard(keyboard) {}

    // Writes are accepted by size alone; their bytes are dropped.
    bool write(std::span<const uint8_t> report) override { return report.size() == hwi::kReportSize; }

    int read(std::span<uint8_t> report, int) override {
        // Zeroing first pads a short chunk and places every payload after report byte 0.
        std::fill(report.begin(), report.end(), uint8_t{0});
        const auto rest = keyboard.data.subspan(std::min(offset, keyboard.data.size()));
        if (rest.empty()) {
            // The end marker once, then silence, as from a keyboard that has said all.
            if (endSent) return 0;
            endSent = true;
            std::copy(keyboard.end.begin(), keyboard.end.end(), report.begin() + 1);
        } else {
            // A short last report is what a keyboard sending fewer bytes looks like.
            const std::size_t n = std::min(rest.size(), hwi::kPayloadSize);
            std::copy_n(rest.begin(), n, report.begin() + 1);
            // With 100 bytes of data the reads give 64 bytes, then 36 padded with zeros, then the
            // end payload, then 0.
            offset += n;
        }
        return static_cast<int>(hwi::kReportSize);
    }

private:
    FuzzKeyboard& keyboard;
    std::size_t offset = 0;
    bool endSent = false;
};

} // namespace

std::vector<hwi::HidInterfaceInfo> FuzzKeyboard::enumerate() {
    return {{"fuzz:4011", 0x0483, 0x4011, 1}};
}

std::unique_ptr<hwi::HidTransport> FuzzKeyboard::open(const std::string&, hwi::OpenError& error) {
    error = hwi::OpenError::None;
    return std::make_unique<FuzzTransport>(*this);
}

void selectFuzzKeyboard(std::span<const uint8_t> data, std::array<uint8_t, hwi::kPayloadSize> endPayload) {
    hwi::useBackend(std::make_shared<FuzzKeyboard>(data, endPayload));
}

} // namespace tovik::fuzz
