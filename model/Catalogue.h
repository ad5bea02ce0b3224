#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/AppState.h"

// The catalogues of named combinations, macros and emulations, and what may be done with their
// entries: propose a name for a new one, rename, delete, select the entry a key's content came
// from. A key holds a copy of an entry, never a reference, so nothing done here changes a key.
namespace tovik {

enum class CatalogueKind { Combos, Macros, Emulations };

struct CatalogueInfo {
    CatalogueKind kind;
    std::string_view word;      // "combo", "macro", "emulation": the kind named on the command line
    AssignKind slotKind;        // the kind of a key that holds a copy of an entry
    ViewList AppState::*list;   // the catalogue in the state
    std::string_view zhPattern; // names proposed for a new entry, "%d" for the number
    std::string_view enPattern;
};

std::span<const CatalogueInfo> catalogueInfos();
const CatalogueInfo& catalogueInfo(CatalogueKind kind);
// By its word, case ignored (the plural "combos", "macros", "emulations" is taken too), or nullptr.
const CatalogueInfo* catalogueInfo(std::string_view word);

// The name the editor proposes for a new entry: the language's pattern with the first n = 1, 2, 3 …
// that no entry already carries (exact comparison). Any language other than "zh-CN" gets English.
std::string proposeEntryName(const ViewList& catalogue, CatalogueKind kind, std::string_view language);

// The entry a key's content came from: the selected entry when it holds the same content
// (ViewList::sameContent), since choosing an entry selects it; otherwise the first entry that does;
// -1 when none does.
int32_t entryHolding(const ViewList& catalogue, const ViewList& content);

// Index of the first entry with that name (exact), or -1.
int32_t entryIndex(const ViewList& catalogue, std::string_view name);

// Selects the entry (it becomes the selected row of the view) and gives it the new name. Names are
// stored as given; whoever asks for a name decides what to accept.
void renameEntry(ViewList& catalogue, int32_t index, const std::string& name);

// The slots of kind `slotKind` whose content is the same as `content` (ViewList::sameContent):
// the keys that play what the entry holds.
std::vector<int32_t> slotsHolding(const AppState& state, AssignKind slotKind, const ViewList& content);

struct DeletedEntry {
    std::string name;
    ViewList content; // slotsHolding tells which keys still hold a copy and keep their function
};
// Selects the entry and removes it with its content, as the editor's Delete does. Nothing when the
// index names no entry.
std::optional<DeletedEntry> deleteEntry(ViewList& catalogue, int32_t index);

// The entry a key's content came from is selected; content no entry holds is added as "default",
// as the editor does when it opens on such a key (ViewList::selectOrAddDefault).
void selectOrAddEntry(ViewList& catalogue, const ViewList& content);

} // namespace tovik
