#pragma once

#include <cstddef>
#include <cstdint>

// The integer arrays in which a key definition crosses the library boundary. Element 0 says how
// the rest is laid out.
namespace tovik::hwi {

// Element 0 of every array: which of the three layouts below follows.
inline constexpr std::size_t kSelectorAt = 0;

// A key or a combination: selector, count, codes.
inline constexpr int32_t kArrayNormal = 0;
namespace normal_at {
inline constexpr std::size_t kCount = 1;
inline constexpr std::size_t kCodes = 2;
} // namespace normal_at

// An emulation: selector, interval, count, codes.
inline constexpr int32_t kArrayContinuous = 1;
namespace continuous_at {
inline constexpr std::size_t kInterval = 1;
inline constexpr std::size_t kCount = 2;
inline constexpr std::size_t kCodes = 3;
} // namespace continuous_at

// A macro: selector, play mode, repeat count, step-delay flag (1: a delay follows every step but the
// last), interval, count, then the steps.
inline constexpr int32_t kArrayMacro = 2;
namespace macro_at {
inline constexpr std::size_t kPlayMode = 1;
inline constexpr std::size_t kCycles = 2;
inline constexpr std::size_t kStepDelayFlag = 3;
inline constexpr std::size_t kInterval = 4;
inline constexpr std::size_t kCount = 5;
inline constexpr std::size_t kSteps = 6;
} // namespace macro_at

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
