#pragma once

#include <cstdint>

// The integer arrays in which a key definition crosses the library boundary. Element 0 says how
// the rest is laid out.
namespace tovik::hwi {

// A key or a combination: selector, count, codes.
inline constexpr int32_t kArrayNormal = 0;
// An emulation: selector, interval, count, codes.
inline constexpr int32_t kArrayContinuous = 1;
// A macro: selector, play mode, step-delay flag, repeat count, interval, count, then the steps.
inline constexpr int32_t kArrayMacro = 2;

} // namespace tovik::hwi
