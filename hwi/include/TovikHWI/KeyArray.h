#pragma once

#include <cstddef>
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

// What one key's array may hold: a key or combination and an emulation travel in one report after
// their headers; a macro has three play modes and a step stream whose length fits two bytes.
inline constexpr std::size_t kMaxNormalCodes = 64 - 6;
inline constexpr std::size_t kMaxContinuousCodes = 64 - 8;
inline constexpr int32_t kMacroPlayModes = 3;
inline constexpr std::size_t kMaxMacroStreamLength = 0xFFFF;
// Steps of a macro whose stream fits: one byte a step, or four with a delay between steps.
constexpr std::size_t maxMacroSteps(bool withDelays) {
    return withDelays ? (kMaxMacroStreamLength + 3) / 4 : kMaxMacroStreamLength;
}

} // namespace tovik::hwi
