// Giving a slot its function, as the key editor's Confirm and 'tovikctl assign' both do.
#include <gtest/gtest.h>

#include "model/Catalogue.h"
#include "model/FunctionText.h"
#include "model/KeyCodes.h"
#include "model/SlotAssignment.h"

using namespace tovik;

namespace {

// Appends each text in order, so the list holds them at rows 0, 1, 2… as the key editor would
// after adding them one by one.
ViewList listOf(std::initializer_list<const char*> texts) {
    ViewList list;
    for (const char* text : texts)
        list.append(text);
    return list;
}

// AppState keeps modes as raw int32_t values, so expectations are turned into the same integers
// before comparing.
int32_t mode(AssignKind kind) {
    return static_cast<int32_t>(kind);
}

// Key 10 holds a macro on both layers, so the lists a function keeps or replaces are visible.
AppState withMacroOnKey10() {
    AppState s;
    s.buildKeyTables();
    for (int32_t level : {0, 1}) {
        // The two levels of key 10 give the two slots an FN assignment writes together; the other
        // kinds touch only the slot they are given.
        const int32_t slot = AppState::slotIndex(10, level);
        s.modes[slot] = mode(AssignKind::Macro);
        // 77 is the code the cases below expect to survive whenever an assignment stores no code
        // of its own (Combo, Emulation and every NotSet case).
        s.hwCodes[slot] = 77;
        s.comboKeys[slot] = listOf({"A  ↓↓", "[5 ms]", "A  ↑↑"});
    }
    return s;
}

} // namespace

// Kinds carrying a code store it and keep the macro list; Combo and Emulation take the function's
// list and keep code 77; a code of 0 or -1, or a Macro with no steps, marks the slot NotSet and
// changes nothing else.
TEST(SlotAssignment, EveryKindStoresItsPartAndKeepsTheOther) {
    const ViewList combo = listOf({"Left CONTROL", "C"});
    const struct {
        SlotFunction function;
        AssignKind mode;
        int32_t hwCode; // what the slot then holds
        // True when the slot's list must equal the function's list afterwards; false when the list
        // copied before the call must remain.
        bool listReplaced;
    } cases[] = {
        {{AssignKind::Single, 43, {}, -1}, AssignKind::Single, 43, false},
        {{AssignKind::Multimedia, 110, {}, -1}, AssignKind::Multimedia, 110, false},
        {{AssignKind::Mouse, 199, {}, -1}, AssignKind::Mouse, 199, false},
        {{AssignKind::Function, 135, {}, -1}, AssignKind::Function, 135, false},
        {{AssignKind::Power, 76, {}, -1}, AssignKind::Power, 76, false},
        {{AssignKind::Combo, 0, combo, -1}, AssignKind::Combo, 77, true},
        {{AssignKind::Emulation, 0, combo, -1}, AssignKind::Emulation, 77, true},
        // Nothing chosen on the page: the slot is not set and keeps what it held.
        {{AssignKind::Single, 0, {}, -1}, AssignKind::NotSet, 77, false},
        {{AssignKind::Power, -1, {}, -1}, AssignKind::NotSet, 77, false},
        {{AssignKind::Macro, 0, {}, -1}, AssignKind::NotSet, 77, false},
        {{}, AssignKind::NotSet, 77, false},
    };
    for (const auto& c : cases) {
        // A fresh state for each case, so a change made by one case cannot show up in the next.
        AppState s = withMacroOnKey10();
        // Copied before the call, since the slot's own list may be replaced by it.
        const ViewList before = s.comboKeys[AppState::slotIndex(10, 0)];
        assignFunction(s, AppState::slotIndex(10, 0), c.function);
        const int32_t slot = AppState::slotIndex(10, 0);
        EXPECT_EQ(s.modes[slot], mode(c.mode))
            << static_cast<int>(c.function.kind) << " " << c.function.hwCode;
        EXPECT_EQ(s.hwCodes[slot], c.hwCode) << static_cast<int>(c.function.kind);
        EXPECT_TRUE(ViewList::sameContent(s.comboKeys[slot], c.listReplaced ? c.function.list : before))
            << static_cast<int>(c.function.kind);
        const int32_t other = AppState::slotIndex(10, 1);
        // The Function case here carries a code other than kFnHwCode, so layer 1 keeps its Macro
        // in every row of the table.
        EXPECT_EQ(s.modes[other], mode(AssignKind::Macro)) << "only FN reaches the other layer";
    }
}

// Assigning kFnHwCode from either level sets both levels of key 10 to Function with that code,
// while each keeps its three macro steps.
TEST(SlotAssignment, FnGoesToBothLayersWhichKeepTheirLists) {
    for (int32_t level : {0, 1}) {
        AppState s = withMacroOnKey10();
        assignFunction(s, AppState::slotIndex(10, level), {AssignKind::Function, kFnHwCode, {}, -1});
        for (int32_t l : {0, 1}) {
            const int32_t slot = AppState::slotIndex(10, l);
            EXPECT_EQ(s.modes[slot], mode(AssignKind::Function)) << level << l;
            EXPECT_EQ(s.hwCodes[slot], kFnHwCode) << level << l;
            EXPECT_EQ(s.comboKeys[slot].size(), 3u) << "the list stays, unused: " << level << l;
        }
        // Key 11 on the same level stays 0, so the pairing reaches only the two slots of the key
        // itself.
        EXPECT_EQ(s.modes[AppState::slotIndex(11, level)], 0) << "the next key is untouched";
    }
    // Slots 0 and 1 carry no key: FN there reaches nothing else.
    AppState s = withMacroOnKey10();
    assignFunction(s, 1, {AssignKind::Function, kFnHwCode, {}, -1});
    // Both neighbours of slot 1 stay 0: neither slot 0 below it nor slot 2 above it is reached.
    EXPECT_EQ(s.modes[0], 0);
    EXPECT_EQ(s.modes[2], 0);
}

// Three catalogue entries hold identical steps, so the steps alone cannot tell them apart; the
// entry number passed with the function decides which name the slot shows.
TEST(SlotAssignment, TheChosenEntryNamesTheKeyAmongEntriesWithTheSameSteps) {
    AppState s;
    s.buildKeyTables();
    // Gives the catalogue a view of kMacroViewRows rows, so appending and selecting move its view
    // as they do for that size.
    s.predefinedMacros.SizeOfView = kMacroViewRows;
    const ViewList steps = listOf({"A  ↓↓", "[30 ms]", "A  ↑↑"});
    for (const char* name : {"one", "two", "three"}) {
        s.predefinedMacros.append(name);
        // After append the new item sits on the cursor row, so CursorPos addresses the entry just
        // added.
        s.predefinedMacros.setChild(s.predefinedMacros.CursorPos, steps);
    }
    const int32_t slot = AppState::slotIndex(5, 0);
    // The order 1, 0, 2 moves the selection away from the previous entry each time, so a stale
    // selection cannot pass the check.
    for (int32_t entry : {1, 0, 2}) {
        assignFunction(s, slot, {AssignKind::Macro, 0, steps, entry});
        // The entry passed in wins over the first entry holding the same steps, e.g. entry 1 "two"
        // rather than entry 0 "one".
        EXPECT_EQ(entryHolding(s.predefinedMacros, s.comboKeys[slot]), entry);
        EXPECT_EQ(catalogueNameOf(s.predefinedMacros, s.comboKeys[slot]),
                  s.predefinedMacros.items()[static_cast<std::size_t>(entry)]);
    }
    // When the selected entry holds other steps, the first entry holding the key's steps names it.
    s.predefinedMacros.setChild(s.predefinedMacros.CursorPos, listOf({"B  ↓↓"}));
    // The selected entry is now 2, after the last assignment; it no longer holds the slot's steps,
    // so the first match, entry 0, names it.
    EXPECT_EQ(catalogueNameOf(s.predefinedMacros, s.comboKeys[slot]), "one");
    // No entry holds these steps, so there is no name.
    EXPECT_EQ(catalogueNameOf(s.predefinedMacros, listOf({"C  ↓↓"})), std::nullopt);
    // An entry number outside the catalogue selects nothing.
    assignFunction(s, slot, {AssignKind::Macro, 0, steps, 7});
    // View start plus cursor still points at entry 2: the selection left by the earlier
    // assignments stands.
    EXPECT_EQ(s.predefinedMacros.ViewStartAt + s.predefinedMacros.CursorPos, 2);
}
