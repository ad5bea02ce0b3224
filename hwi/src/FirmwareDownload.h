#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "KeyboardUtil.h"
#include "TovikHWI/FirmwareResult.h"
#include "TovikHWI/TovikWindow.h"

namespace tovik::hwi {

inline constexpr std::size_t kFirmwareLineLimit = 999;  // characters, without the line end
inline constexpr std::size_t kFirmwareRecordLimit = 62; // bytes after 00 3A in one payload
inline constexpr uint8_t kFirmwareLineMarker = 0x3A;    // ":"
inline constexpr int kFirmwareProgressScale = static_cast<int>(kProgressFullScale);

// One Intel HEX record decoded from its line.
struct FirmwareRecord {
    std::array<uint8_t, kFirmwareRecordLimit> bytes{};
    std::size_t length = 0;
    int line = 0;
};

// Checks the whole text and decodes its records, which must end with an end-of-file record
// (type 01); only line ends may follow it. Lines end with CR, CR LF or LF. On failure
// `records` holds what came before.
FirmwareResult parseFirmware(std::string_view text, std::vector<FirmwareRecord>& records);

// Sends every record of a text that parseFirmware accepts, one report each, and posts
// progress 1 to 150 to `window`. Nothing is sent when the text is refused.
FirmwareResult downloadFirmware(CKeyboardUtil& util, std::string_view text, TovikWindow* window);

} // namespace tovik::hwi
