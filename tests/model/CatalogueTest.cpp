// The catalogue operations the key editor and tovikctl share.
#include <gtest/gtest.h>

#include "model/Catalogue.h"
#include "model/FunctionText.h"

using namespace tovik;

namespace {

// Builds a list of seven visible rows holding the given texts in order.
ViewList listOf(std::initializer_list<const char*> texts) {
    ViewList list;
    list.SizeOfView = 7;
    for (const char* text : texts)
        list.append(text);
    return list;
}

// A macro catalogue with "Fire" and "Jump", F1 and F2 (Fn) holding copies of Fire, F3 of Jump.
AppState withMacros() {
    AppState s;
    s.buildKeyTables();
    s.predefinedMacros.SizeOfView = 7;
    s.predefinedMacros.append("Fire");
    s.predefinedMacros.setChild(0, listOf({"A  ↓↓", "[30 ms]", "A  ↑↑"}));
    s.predefinedMacros.append("Jump");
    // The second entry's steps go to index 1 less ViewStartAt, as setChild is given a position
    // counted from the view's start.
    s.predefinedMacros.setChild(1 - s.predefinedMacros.ViewStartAt, listOf({"B  ↓↓", "B  ↑↑"}));
    // give marks a slot as a macro and sets its list to the entry's steps, so keys match catalogue
    // entries by content rather than by name.
    const auto give = [&s](int32_t key, int32_t level, std::size_t entry) {
        const int32_t slot = AppState::slotIndex(key, level);
        s.modes[slot] = static_cast<int32_t>(AssignKind::Macro);
        s.comboKeys[slot] = s.predefinedMacros.children()[entry];
    };
    give(2, 0, 0);
    give(3, 1, 0);
    give(4, 0, 1);
    return s;
}

// Each case gives the names already taken and the name expected: the lowest number not in use,
// with the language's prefix, so an English name never blocks a Chinese one.
TEST(Catalogue, ProposesTheFirstFreeNumberInTheLanguage) {
    struct Case {
        CatalogueKind kind;
        const char* language;
        std::initializer_list<const char*> taken;
        const char* proposed;
    };
    const Case cases[] = {
        {CatalogueKind::Macros, "en-US", {"New Macro 1", "New Macro 3"}, "New Macro 2"},
        {CatalogueKind::Macros, "zh-CN", {"宏定义1", "宏定义3"}, "宏定义2"},
        {CatalogueKind::Combos, "en-US", {}, "New Combo 1"},
        {CatalogueKind::Emulations, "zh-CN", {"New Emu 1"}, "模拟击键1"},
        {CatalogueKind::Emulations, "en-US", {"New Emu 1", "New Emu 2"}, "New Emu 3"},
        // Names are compared exactly.
        {CatalogueKind::Combos, "en-US", {"new combo 1"}, "New Combo 1"},
    };
    for (const auto& c : cases) {
        ViewList catalogue = listOf(c.taken);
        EXPECT_EQ(proposeEntryName(catalogue, c.kind, c.language), c.proposed) << c.proposed;
    }
}

// Renaming puts the cursor on the entry, and describeSlot for key 2 starts with the new name
// because the key holds the entry's steps, not its name; rfind at position 0 tests for a prefix.
TEST(Catalogue, RenameSelectsTheEntryAndKeysShowTheNewName) {
    AppState s = withMacros();
    renameEntry(s.predefinedMacros, 0, "Blast");
    EXPECT_EQ(s.predefinedMacros.items(), (std::vector<std::string>{"Blast", "Jump"}));
    EXPECT_EQ(s.predefinedMacros.ViewStartAt + s.predefinedMacros.CursorPos, 0);
    EXPECT_EQ(describeSlot(s, AppState::slotIndex(2, 0), "en-US").rfind("macro \"Blast\"", 0), 0u);
    // Out of range: nothing changes.
    renameEntry(s.predefinedMacros, 2, "X");
    renameEntry(s.predefinedMacros, -1, "X");
    EXPECT_EQ(s.predefinedMacros.size(), 2u);
}

// Deleting returns the removed name and steps so the caller can find the keys still holding them;
// here key 2 and key 3 on the Fn layer keep their Fire macro unchanged.
TEST(Catalogue, DeleteLeavesTheKeysAsTheyWereAndNamesThem) {
    AppState s = withMacros();
    const auto modes = s.modes;
    const auto lists = s.comboKeys;
    const auto deleted = deleteEntry(s.predefinedMacros, 0);
    ASSERT_TRUE(deleted);
    EXPECT_EQ(deleted->name, "Fire");
    EXPECT_EQ(slotsHolding(s, AssignKind::Macro, deleted->content),
              (std::vector<int32_t>{AppState::slotIndex(2, 0), AppState::slotIndex(3, 1)}));
    EXPECT_EQ(s.predefinedMacros.items(), (std::vector<std::string>{"Jump"}));
    EXPECT_EQ(s.modes, modes);
    EXPECT_EQ(s.comboKeys, lists);
    // Index 1 no longer exists and the combo catalogue is empty, so both deletions return nothing.
    EXPECT_FALSE(deleteEntry(s.predefinedMacros, 1));
    EXPECT_FALSE(deleteEntry(s.predefinedCombos, 0));
}

// View and cursor values carried by a file can be anything, the int32 extremes included;
// deleteEntry and renameEntry still take their index as the entry's position in the whole list.
TEST(Catalogue, DeleteFindsItsEntryWhateverViewTheFileCarried) {
    for (const int32_t start : {INT32_MIN, -5, 1, 40, INT32_MAX}) {
        AppState s = withMacros();
        s.predefinedMacros.ViewStartAt = start;
        s.predefinedMacros.CursorPos = start;
        const auto deleted = deleteEntry(s.predefinedMacros, 1);
        ASSERT_TRUE(deleted) << start;
        EXPECT_EQ(deleted->name, "Jump") << start;
        EXPECT_EQ(s.predefinedMacros.items(), (std::vector<std::string>{"Fire"})) << start;
        renameEntry(s.predefinedMacros, 0, "Renamed");
        EXPECT_EQ(s.predefinedMacros.items().front(), "Renamed") << start;
    }
}

// Key 4's steps equal Jump's, so that entry is selected (position 1) and nothing is added; unknown
// steps are appended under the name default, and no key holds them yet.
TEST(Catalogue, SelectOrAddKeepsOneEntryPerContent) {
    AppState s = withMacros();
    selectOrAddEntry(s.predefinedMacros, s.comboKeys[AppState::slotIndex(4, 0)]);
    EXPECT_EQ(s.predefinedMacros.size(), 2u);
    EXPECT_EQ(s.predefinedMacros.ViewStartAt + s.predefinedMacros.CursorPos, 1);
    selectOrAddEntry(s.predefinedMacros, listOf({"C  ↓↓"}));
    EXPECT_EQ(s.predefinedMacros.items().back(), "default");
    EXPECT_EQ(slotsHolding(s, AssignKind::Macro, listOf({"C  ↓↓"})).size(), 0u);
}

// Words match in singular or plural and in any letter case; anything else, the empty string
// included, gives nullptr.
TEST(Catalogue, KindsByTheirWords) {
    EXPECT_EQ(catalogueInfo("macro")->kind, CatalogueKind::Macros);
    EXPECT_EQ(catalogueInfo("Combos")->kind, CatalogueKind::Combos);
    EXPECT_EQ(catalogueInfo("EMULATION")->kind, CatalogueKind::Emulations);
    EXPECT_EQ(catalogueInfo("macross"), nullptr);
    EXPECT_EQ(catalogueInfo(""), nullptr);
}

} // namespace
