#pragma once

#include <cstdint>
#include <optional>

#include "model/AppState.h"

// A key whose function the keyboard cannot take. Key transfers look for one before the first report,
// so a configuration is either sent whole or not at all; the windows and tovikctl word the reason.
namespace tovik {

enum class RefusalReason {
    TooManyComboCodes,     // value: codes in the combination; limit: what one report holds
    TooManyEmulationCodes, // value: codes in the emulation; limit: what one report holds
    UnknownMacroPlayMode,  // value: the play mode; limit: the number of play modes
    MacroTooLong,          // value: steps of the macro; limit: the most steps the keyboard takes
};

struct KeyRefusal {
    int32_t layer = 0; // 0 top layer, 1 Fn layer
    int32_t key = 0;   // 1..84
    RefusalReason reason = RefusalReason::MacroTooLong;
    int64_t value = 0;
    int64_t limit = 0;

    bool operator==(const KeyRefusal&) const = default;
};

// The first key, in the order the keyboard numbers its slots, that the keyboard would refuse.
std::optional<KeyRefusal> findKeyRefusal(const AppState& state);

} // namespace tovik
