#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/AppState.h"

// The one rule set for the keys of a configuration before they are written. A key whose function
// the keyboard cannot hold is refused: key transfers look for one before the first report, so a
// configuration is either sent whole or not at all. A key the keyboard holds but the editor would not
// have made (more keys, steps or a longer delay than it allows), or one that would not arrive as it
// reads (a name that is no key, a code outside its kind), is sent with a warning. 'tovikctl check'
// tells both in the same words as 'tovikctl write' and fails only where the write would refuse.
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

// "top layer, key 5: "
std::string keyPlaceText(int32_t layer, int32_t key);
// Why the keyboard refuses the key, in English, after its place:
// "the combination has 59 codes; the keyboard cannot hold more than 58 codes".
std::string refusalText(const KeyRefusal& refusal);

struct KeyFinding {
    bool refused = false; // the keyboard cannot hold the key; otherwise a warning
    std::string line;     // the key's place and what was found
};

// Everything found in the key slots, layer by layer and key by key; a refused key is told by
// refusalText (its count then earns no warning of the editor's limit as well).
std::vector<KeyFinding> checkKeySlots(const AppState& state);

} // namespace tovik
