/*
 * Tests ConfigurationHistory through the edits the editors make: each step takes a snapshot with
 * Configuration::of before the change, edits the AppState, then calls record with a Chinese and an
 * English label. A step keeps only the slots, backlight areas or catalogues that differ; undo and
 * redo apply steps back onto the state, and a new record drops the redo side. The fixture starts
 * every test from type 1 defaults, and sameContent compares a state with a snapshot while ignoring
 * list scrolling.
 */
#include <gtest/gtest.h>

#include "model/ConfigurationHistory.h"

namespace tovik {
namespace {

class History : public ::testing::Test {
protected:
    void SetUp() override {
        s.buildKeyTables();
        s.deviceType = 1;
        s.resetToDefaults();
    }
    // One edit as the key editor makes it: a macro of `steps` steps on a slot.
    void editMacro(ConfigurationHistory& h, int32_t slot, int steps) {
        // The snapshot must be taken before the change, or record would find nothing to store.
        const auto before = Configuration::of(s);
        s.modes[slot] = static_cast<int32_t>(AssignKind::Macro);
        s.comboKeys[slot].clear();
        for (int i = 0; i < steps; ++i)
            s.comboKeys[slot].append("A  ↓↓");
        // record returns whether anything changed; the result is not needed here.
        h.record(before, s, "宏", "macro");
    }
    AppState s;
};

TEST_F(History, UndoAndRedoStepThroughEachKindOfChangeKeepingOnlyWhatChanged) {
    ConfigurationHistory h;
    const auto start = Configuration::of(s);
    const int32_t slot = AppState::slotIndex(3, 1);
    editMacro(h, slot, 2);
    // The step stores only what it touched: one key slot, no areas and no catalogues.
    ASSERT_EQ(h.undoCount(), 1u);
    EXPECT_EQ(h.nextUndo()->keySlots.size(), 1u) << "only the edited slot is stored";
    EXPECT_FALSE(h.nextUndo()->areas);
    EXPECT_FALSE(h.nextUndo()->catalogues);

    auto before = Configuration::of(s);
    s.areas[7].Red = 200; // backlight editor
    ASSERT_TRUE(h.record(before, s, "背光", "backlight"));
    EXPECT_TRUE(h.nextUndo()->keySlots.empty());
    EXPECT_TRUE(h.nextUndo()->areas);

    before = Configuration::of(s);
    s.predefinedMacros.append("mine"); // a catalogue entry saved from the editor
    ASSERT_TRUE(h.record(before, s, "宏", "macro"));
    EXPECT_TRUE(h.nextUndo()->catalogues);
    const auto edited = Configuration::of(s);

    before = Configuration::of(s);
    s.resetToDefaults(); // Default
    ASSERT_TRUE(h.record(before, s, "默认设置", "Default"));
    // text picks the label for a language.
    EXPECT_EQ(h.nextUndo()->text("en-US"), "Default");
    EXPECT_EQ(h.nextUndo()->text("zh-CN"), "默认设置");

    // Undoing the reset gives back the state saved just before it; two more undos remove the
    // catalogue entry and the backlight change, and a fourth returns to the start, after which
    // undo fails and all four steps wait for redo.
    ASSERT_TRUE(h.undo(s));
    EXPECT_TRUE(sameContent(s, edited));
    ASSERT_TRUE(h.undo(s));
    ASSERT_TRUE(h.undo(s));
    EXPECT_EQ(s.areas[7].Red, 0);
    EXPECT_EQ(s.comboKeys[slot].size(), 2u);
    ASSERT_TRUE(h.undo(s));
    EXPECT_TRUE(sameContent(s, start));
    EXPECT_FALSE(h.undo(s));
    EXPECT_EQ(h.redoCount(), 4u);

    ASSERT_TRUE(h.redo(s));
    EXPECT_EQ(s.modes[slot], static_cast<int32_t>(AssignKind::Macro));
    EXPECT_EQ(h.nextRedo()->text("en-US"), "backlight");
    // A new change after an undo drops what could have been redone.
    editMacro(h, slot, 5);
    EXPECT_EQ(h.redoCount(), 0u);
    EXPECT_FALSE(h.redo(s));
}

// Scrolling a list changes nothing that record stores, so it returns false; changing a step and
// changing it back compares equal again.
TEST_F(History, BrowsingAListIsNoChangeAndAnEditUndoneByHandIsNoChange) {
    ConfigurationHistory h;
    const int32_t slot = AppState::slotIndex(10, 0);
    editMacro(h, slot, 12);
    const auto saved = Configuration::of(s);
    auto before = Configuration::of(s);
    s.comboKeys[slot].scrollTo(0);
    EXPECT_FALSE(h.record(before, s, "宏", "macro"));
    EXPECT_TRUE(sameContent(s, saved));

    s.comboKeys[slot].setItem(0, "B  ↓↓");
    EXPECT_FALSE(sameContent(s, saved));
    s.comboKeys[slot].setItem(0, "A  ↓↓");
    EXPECT_TRUE(sameContent(s, saved));
    s.comboKeys[slot].PlayMode = 2;
    EXPECT_FALSE(sameContent(s, saved)) << "playback is part of the configuration";
}

// A snapshot of one slot still covers the catalogues, so undo clears both the slot's list and the
// new combo entry; the slot's mode returns to the kind of its default code, or 0 where that
// default is 0.
TEST_F(History, ASnapshotOfOneSlotRecordsThatSlotAndTheCatalogues) {
    ConfigurationHistory h;
    const int32_t slot = AppState::slotIndex(20, 0);
    auto before = Configuration::of(s, slot);
    s.modes[slot] = static_cast<int32_t>(AssignKind::Combo);
    s.comboKeys[slot].append("C");
    s.predefinedCombos.append("copy");
    ASSERT_TRUE(h.record(before, s, "组合键", "combination"));
    ASSERT_EQ(h.nextUndo()->keySlots.size(), 1u);
    EXPECT_TRUE(h.nextUndo()->catalogues);
    h.undo(s);
    EXPECT_TRUE(s.comboKeys[slot].empty());
    EXPECT_TRUE(s.predefinedCombos.empty());
    EXPECT_EQ(s.modes[slot], s.defaultHwCode(20, 0)
                                 ? static_cast<int32_t>(AppState::kindForHwCode(s.defaultHwCode(20, 0)))
                                 : 0);
}

// The 150 edits go to the slots of keys 1 + i % 80, so keys repeat after 80 edits; only the latest
// kDefaultLimit steps are kept, which the 100 undos show to be 100.
TEST_F(History, KeepsTheLatestStepsUpToItsBound) {
    ConfigurationHistory h;
    for (int i = 1; i <= 150; ++i)
        editMacro(h, AppState::slotIndex(1 + i % 80, 0), i);
    EXPECT_EQ(h.undoCount(), ConfigurationHistory::kDefaultLimit);
    int undone = 0;
    while (h.undo(s))
        ++undone;
    EXPECT_EQ(undone, 100);
    // The oldest step kept is the 51st edit, so its slot's state before it is the 50th edit's or default.
    EXPECT_EQ(s.comboKeys[AppState::slotIndex(1 + 51 % 80, 0)].size(), 0u);
    EXPECT_EQ(s.comboKeys[AppState::slotIndex(1 + 50 % 80, 0)].size(), 50u);
}

// A slot differs when its code or mode departs from the type's default; mode 0 counts as different
// only when the key has a default code, and slots outside 0 to kSlotCount - 1 never differ.
TEST_F(History, ChangedKeysAreThoseThatDifferFromTheKeyboardsDefault) {
    const int32_t a = AppState::slotIndex(48, 0);
    EXPECT_FALSE(differsFromDefault(s, a));
    s.hwCodes[a] += 1;
    EXPECT_TRUE(differsFromDefault(s, a));
    s.hwCodes[a] -= 1;
    s.modes[a] = static_cast<int32_t>(AssignKind::Combo);
    EXPECT_TRUE(differsFromDefault(s, a));
    s.modes[a] = 0;
    EXPECT_EQ(differsFromDefault(s, a), s.defaultHwCode(48, 0) != 0);
    EXPECT_FALSE(differsFromDefault(s, -1));
    EXPECT_FALSE(differsFromDefault(s, kSlotCount));
}

} // namespace
} // namespace tovik
