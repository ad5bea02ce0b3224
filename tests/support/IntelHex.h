#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tovik::test {

// An Intel HEX line (without line end) for the bytes before the checksum: count, address, type, data.
inline std::string intelHexLine(std::vector<uint8_t> bytes) {
    unsigned sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    bytes.push_back(static_cast<uint8_t>((0x100 - sum % 0x100) % 0x100));
    static const char digits[] = "0123456789ABCDEF";
    std::string line = ":";
    for (uint8_t b : bytes) {
        line += digits[b >> 4];
        line += digits[b & 0xF];
    }
    return line;
}

// One record of `type` at a 16-bit address, with its checksum (without line end).
inline std::string intelHexRecord(int type, int address, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> bytes{static_cast<uint8_t>(data.size()), static_cast<uint8_t>(address >> 8),
                               static_cast<uint8_t>(address), static_cast<uint8_t>(type)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    return intelHexLine(bytes);
}

} // namespace tovik::test
