#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "TovikHWI/OpenError.h"

namespace tovik::hwi {

// Size of every report on the wire: report identifier 0, then a 64-byte payload.
inline constexpr std::size_t kReportSize = 65;
inline constexpr std::size_t kPayloadSize = 64;

// One HID interface as discovery lists it. Matching compares these numbers, never path text.
struct HidInterfaceInfo {
    std::string path;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    int interfaceNumber = -1;
};

// One open interface. Implementations: hidapi, the virtual keyboard, and the tracing wrapper.
class HidTransport {
public:
    virtual ~HidTransport() = default;
    // Writes one 65-byte report (report identifier first). True when the whole report went out.
    virtual bool write(std::span<const uint8_t> report) = 0;
    // Reads one input report into `report` (65 bytes: identifier 0 then payload).
    // Returns the bytes placed in `report` including the identifier, 0 when nothing arrived
    // within timeoutMs, -1 on failure.
    virtual int read(std::span<uint8_t> report, int timeoutMs) = 0;
};

// A source of HID interfaces: hidapi on a real system, or the virtual keyboard.
class HidBackend {
public:
    virtual ~HidBackend() = default;
    virtual std::vector<HidInterfaceInfo> enumerate() = 0;
    virtual std::unique_ptr<HidTransport> open(const std::string& path, OpenError& error) = 0;
};

} // namespace tovik::hwi
