/*
 * Describes the three catalogues in one table and works on their entries through ViewList. Names
 * are found by exact text and the entry a key holds is found by content. Renames and deletions
 * first scroll the view to the entry, because setItem and removeItem take the row within the view,
 * not the catalogue index. Slot queries read AppState's modes and comboKeys for every key and
 * level.
 */
#include "model/Catalogue.h"

#include <algorithm>
#include <cctype>

#include "facts/KeyboardFacts.h"

namespace tovik {

namespace {

// Each row binds a kind to its command-line word, the slot kind that holds its copies, its
// AppState member and two name patterns that each carry one "%d".
constexpr CatalogueInfo kCatalogues[] = {
    {CatalogueKind::Combos, "combo", AssignKind::Combo, &AppState::predefinedCombos, "组合键%d",
     "New Combo %d"},
    {CatalogueKind::Macros, "macro", AssignKind::Macro, &AppState::predefinedMacros, "宏定义%d",
     "New Macro %d"},
    {CatalogueKind::Emulations, "emulation", AssignKind::Emulation, &AppState::predefinedEmus, "模拟击键%d",
     "New Emu %d"},
};

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string formatted(std::string_view pattern, int n) {
    std::string text(pattern);
    text.replace(text.find("%d"), 2, std::to_string(n));
    return text;
}

// The row of an entry after selecting it: the view then starts at or before it, so the row fits
// whatever view fields the file carried.
int32_t selectedRow(ViewList& catalogue, int32_t index) {
    catalogue.scrollTo(index);
    return catalogue.CursorPos;
}

bool validIndex(const ViewList& catalogue, int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < catalogue.size();
}

} // namespace

std::span<const CatalogueInfo> catalogueInfos() {
    return kCatalogues;
}

const CatalogueInfo& catalogueInfo(CatalogueKind kind) {
    for (const auto& info : kCatalogues)
        if (info.kind == kind) return info;
    // Only reached for a value outside the enum, which falls back to the combo row.
    return kCatalogues[0];
}

const CatalogueInfo* catalogueInfo(std::string_view word) {
    // The plural is accepted by dropping one trailing 's', so "Macros" matches "macro".
    for (const auto& info : kCatalogues)
        if (equalIgnoringCase(word, info.word) ||
            (word.ends_with('s') && equalIgnoringCase(word.substr(0, word.size() - 1), info.word)))
            return &info;
    return nullptr;
}

std::string proposeEntryName(const ViewList& catalogue, CatalogueKind kind, std::string_view language) {
    const CatalogueInfo& info = catalogueInfo(kind);
    const std::string_view pattern = language == kChinese ? info.zhPattern : info.enPattern;
    // At most size() names are taken, so one of the first size() + 1 numbers is free.
    for (int n = 1;; ++n) {
        // For example, with English and entries "New Combo 1" and "New Combo 3", n = 1 is taken
        // and n = 2 is free, giving "New Combo 2".
        std::string name = formatted(pattern, n);
        if (ViewList::findText(catalogue.items(), name) < 0) return name;
    }
}

int32_t entryHolding(const ViewList& catalogue, const ViewList& content) {
    const auto& entries = catalogue.children();
    // The sum is taken in 64 bits so two large int32 view fields cannot overflow. The selected
    // entry is checked first because several entries may hold the same content, and the one the
    // user chose is the one to report.
    const int64_t selected = int64_t{catalogue.ViewStartAt} + catalogue.CursorPos;
    if (selected >= 0 && selected < static_cast<int64_t>(entries.size()) &&
        ViewList::sameContent(entries[static_cast<std::size_t>(selected)], content))
        return static_cast<int32_t>(selected);
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (ViewList::sameContent(entries[i], content)) return static_cast<int32_t>(i);
    return -1;
}

int32_t entryIndex(const ViewList& catalogue, std::string_view name) {
    return ViewList::findText(catalogue.items(), std::string(name));
}

void renameEntry(ViewList& catalogue, int32_t index, const std::string& name) {
    if (!validIndex(catalogue, index)) return;
    // The index is turned into the view row that setItem expects.
    catalogue.setItem(selectedRow(catalogue, index), name);
}

std::vector<int32_t> slotsHolding(const AppState& state, AssignKind slotKind, const ViewList& content) {
    std::vector<int32_t> slots;
    // Results come ordered by key, then by level within a key.
    for (int32_t key = 1; key <= kKeyCount; ++key)
        for (int32_t level = 0; level < kLayerCount; ++level) {
            const int32_t slot = AppState::slotIndex(key, level);
            if (state.modes[slot] == static_cast<int32_t>(slotKind) &&
                ViewList::sameContent(state.comboKeys[slot], content))
                slots.push_back(slot);
        }
    return slots;
}

std::optional<DeletedEntry> deleteEntry(ViewList& catalogue, int32_t index) {
    if (!validIndex(catalogue, index)) return std::nullopt;
    const auto i = static_cast<std::size_t>(index);
    // Name and content are copied out before removal, since removeItem discards them.
    DeletedEntry deleted{catalogue.items()[i], catalogue.children()[i]};
    catalogue.removeItem(selectedRow(catalogue, index));
    return deleted;
}

void selectOrAddEntry(ViewList& catalogue, const ViewList& content) {
    ViewList::selectOrAddDefault(catalogue, content);
}

} // namespace tovik
