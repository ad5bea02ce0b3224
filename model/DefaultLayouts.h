#pragma once

#include <array>
#include <cstdint>

namespace tovik {

// Rows of the default table are 88 keys x 2 layers apart; only KeyId 0..84 are used.
inline constexpr int32_t kDefaultRowStride = 176;

// defaultHwTable[type - 1][slot]: default HWCode of every slot for keyboard types 1..5.
extern const std::array<std::array<uint8_t, kDefaultRowStride>, 5> defaultHwTable;

} // namespace tovik
