#pragma once

#include <cstdint>

namespace tovik {

// Colour of one key's backlight, each component 0..255.
struct BacklightArea {
    int32_t Red = 0;
    int32_t Green = 0;
    int32_t Blue = 0;

    bool operator==(const BacklightArea&) const = default;
};

} // namespace tovik
