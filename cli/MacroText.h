#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/AppState.h"

// Macros and emulations written as text on the command line.
namespace tovik::cli {

struct MacroOptions {
    int32_t playMode = 0;            // 0 times, 1 while held, 2 toggled by each press
    int32_t repeat = 1;              // plays with play mode 0
    std::optional<int32_t> interval; // fixed interval in ms; none: the steps carry delays
};

// Play modes on the command line: "times" (0), "hold" (1), "toggle" (2).
std::optional<int32_t> playModeOf(std::string_view word);
std::string playModeWord(int32_t playMode); // "mode N" for another value

// Steps: "+Ctrl" press, "-Ctrl" release, "C" press and release, "30ms" a delay, "~NAME" a step
// without a direction (how the editor stores its mouse-button steps). Without an interval a
// delay of 30 ms goes between two key steps that have none written between them.
// Checks the limits of the editor (model/EditorLimits.h): the steps of a macro with a fixed
// interval or with delays (delays count) and the delays. On failure `error` names the step.
std::optional<ViewList> macroFromText(const AppState& state, std::span<const std::string> steps,
                                      const MacroOptions& options, std::string& error);

// 1 to kMaxEmulationKeys keys typed one after another, `interval` ms apart (kEmulationInterval).
std::optional<ViewList> emulationFromText(const AppState& state, std::span<const std::string> keys,
                                          int32_t interval, std::string& error);

// The macro's steps as macroFromText reads them ("+A", "30ms", "-A", "~Mouse Key Left"),
// separated by spaces.
std::string macroToText(const ViewList& macro);

} // namespace tovik::cli
