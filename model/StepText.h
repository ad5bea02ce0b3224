#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The texts a macro's list holds for its steps, and the one place that writes and reads them:
// a delay step "[50 ms]", and a key step, the key's label with an arrow for its direction
// ("A  ↓↓" pressed, "A  ↑↑" released) or without one (how mouse-button steps are stored).
namespace tovik {

inline constexpr std::string_view kPressSuffix = "  \u2193\u2193";   // "  ↓↓"
inline constexpr std::string_view kReleaseSuffix = "  \u2191\u2191"; // "  ↑↑"

// Delay step of that many milliseconds: "[%d ms]".
std::string delayLabel(int32_t milliseconds);
// The milliseconds of a text that is exactly a delay step ("[", decimal digits, " ms]"), or
// nothing. A number too long for 32 bits gives the 32-bit maximum.
std::optional<int32_t> delayOfLabel(std::string_view text);
bool isDelayLabel(std::string_view text);

// How a delay is read when the list is sent to the keyboard: any text holding "ms]" counts as a
// delay (readsAsDelay), and its number is read from the characters after the first one, (length - 5)
// of them (counted as characters, not bytes): white space first is skipped, the number ends at the
// first non-digit, no digits give 0, and a number too long for 32 bits gives the 32-bit maximum.
bool readsAsDelay(std::string_view text);
int32_t sentDelayOf(std::string_view text);

// The number a user typed: white space first is skipped, then decimal digits up to the first
// other character; no digits give 0, and a number too long for 32 bits gives the 32-bit maximum.
int32_t typedNumber(std::string_view text);

enum class StepDirection { None, Press, Release };

struct KeyStep {
    std::string_view label; // the key's label, without the arrow
    StepDirection direction = StepDirection::None;
};

// The key label and direction of a key step. A text without an arrow is a step without a direction.
KeyStep keyStepOf(std::string_view item);
// The text of a key step.
std::string keyStepLabel(std::string_view label, StepDirection direction);

} // namespace tovik
