#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What the key editor lets a user make: the most keys of a combination or an emulation, the most
// steps of a macro, and the ranges of the numbers in its boxes. tovikctl makes keys within the same
// limits. They are narrower than what the keyboard can hold (TovikHWI/KeyArray.h): a key beyond
// them is one the editor would not have made, not one the keyboard refuses.
namespace tovik {

// A range of values, both ends included.
struct EditorRange {
    int32_t minimum;
    int32_t maximum;
    constexpr bool contains(int64_t value) const { return minimum <= value && value <= maximum; }
    constexpr int32_t clamp(int64_t value) const {
        return value < minimum ? minimum : value > maximum ? maximum : static_cast<int32_t>(value);
    }
    // "0 to 65535"
    std::string text() const { return std::to_string(minimum) + " to " + std::to_string(maximum); }
};

// Keys pressed together in a combination, and keys typed one after another in an emulation.
inline constexpr std::size_t kMaxComboKeys = 6;
inline constexpr std::size_t kMaxEmulationKeys = 6;

// Steps of a macro: with the fixed interval, and with recorded delays (the delay steps count).
inline constexpr std::size_t kMaxMacroStepsTimed = 1600;
inline constexpr std::size_t kMaxMacroStepsRecorded = 799;
constexpr std::size_t macroStepLimit(bool fixedInterval) {
    return fixedInterval ? kMaxMacroStepsTimed : kMaxMacroStepsRecorded;
}

// The numbers of the macro and emulation pages, in milliseconds where they are times.
inline constexpr EditorRange kMacroCycles{1, 255};        // plays of a macro played a number of times
inline constexpr EditorRange kMacroInterval{0, 60000};    // the fixed interval between macro steps
inline constexpr EditorRange kStepDelay{0, 65535};        // one delay step
inline constexpr EditorRange kEmulationInterval{0, 6000}; // between the keys of an emulation
// Play modes of a macro: 0 a number of times, 1 while held, 2 toggled by each press.
inline constexpr EditorRange kMacroPlayModeRange{0, 2};

} // namespace tovik
