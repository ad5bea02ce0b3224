#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/AppState.h"

// The words that say what a key does, in both interface languages (kChinese, kEnglish; any
// other code gets English): the items of the editor's media, mouse, other and power pages,
// and a description of every kind of slot and catalogue entry. Key tooltips and tovikctl
// both use them, so a function reads the same everywhere.
namespace tovik {

// One item of the media, mouse, other or power page.
struct FunctionItem {
    AssignKind kind; // Multimedia, Mouse, Function or Power
    int32_t hwCode;
    std::string_view name; // short name, unique within the kind: "mute", "left-click", "fn"
    std::string_view chinese;
    std::string_view english;

    std::string_view text(std::string_view language) const;
};

// Every item, page by page in the editor's order.
std::span<const FunctionItem> functionItems();
// The item of that kind carrying the code, or nullptr.
const FunctionItem* functionItem(AssignKind kind, int32_t hwCode);
// The item of that kind with the short name (exact), or nullptr.
const FunctionItem* functionItem(AssignKind kind, std::string_view name);

std::string_view notSetText(std::string_view language);
// "Times Play", "Press play, release stop", "Press to play/stop"; empty for another mode.
std::string_view playModeText(int32_t playMode, std::string_view language);

// The keys of a combination joined by " + ".
std::string describeCombo(const ViewList& keys);
// "19 steps, Times Play, 3 times, recorded delays" / "4 steps, Press to play/stop, every 20 ms".
std::string describeMacro(const ViewList& steps, std::string_view language);
// "A, B, C, 30 ms apart".
std::string describeEmulation(const ViewList& keys, std::string_view language);

// Name of the catalogue entry the list came from (entryHolding).
std::optional<std::string> catalogueNameOf(const ViewList& catalogue, const ViewList& content);

// What a slot does: the key label ("A"), the combination ("Left CONTROL + C"), the macro or
// emulation with its catalogue name when the catalogue holds it, the page item's words
// ("Mute"), or "not set". An out-of-range slot is not set.
std::string describeSlot(const AppState& state, int32_t slot, std::string_view language);

} // namespace tovik
