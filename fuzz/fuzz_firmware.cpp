// Firmware text: the whole file is checked and, when accepted, sent record by record.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FirmwareDownload.h"

namespace {

// Takes every report and counts them.
class CountingTransport : public tovik::hwi::HidTransport {
public:
    explicit CountingTransport(std::size_t& count) : count(count) {}
    bool write(std::span<const uint8_t> report) override {
        ++count;
        return report.size() == tovik::hwi::kReportSize;
    }
    int read(std::span<uint8_t>, int) override { return 0; }

private:
    std::size_t& count;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<tovik::hwi::FirmwareRecord> records;
    const auto parsed = tovik::hwi::parseFirmware(text, records);

    std::size_t reports = 0;
    tovik::hwi::CKeyboardUtil util(std::make_unique<CountingTransport>(reports));
    const auto sent = tovik::hwi::downloadFirmware(util, text, nullptr);
    // A refused text sends nothing; an accepted one sends exactly its records.
    if (bool(parsed) != bool(sent)) __builtin_trap();
    if (reports != (parsed ? records.size() : 0)) __builtin_trap();
    for (const auto& record : records)
        if (record.length > record.bytes.size()) __builtin_trap();
    return 0;
}
