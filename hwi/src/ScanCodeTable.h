#pragma once

#include <cstdint>
#include <span>

namespace tovik::hwi {

// One physical key: its Linux input event code, the Windows virtual-key code that the low-level
// keyboard hook reports for it, and whether that hook flags it as an extended key.
struct ScanCodeEntry {
    uint32_t evdevCode;
    uint32_t vkCode;
    bool extended;
};

// Every key of a full-size keyboard with media and browser keys, by event code.
std::span<const ScanCodeEntry> scanCodeTable();
const ScanCodeEntry* findScanCode(uint32_t evdevCode);

} // namespace tovik::hwi
