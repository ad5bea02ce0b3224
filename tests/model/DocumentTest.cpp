// The document without a window: edits as undo steps, what counts as saved after each command, the
// observers, and the recovery copy that follows the configuration change by change.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "model/Document.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;

// A recovery copy built as the program's is: a mirror of the configuration that takes each change.
class MirrorKeeper : public RecoveryKeeper {
public:
    explicit MirrorKeeper(const AppState& state) : mirror(state) {}
    void follow(const ConfigurationChange* change, int side, bool unsaved) override {
        if (change) ConfigurationHistory::apply(*change, mirror, side);
        kept = unsaved;
        ++calls;
    }
    AppState mirror;
    bool kept = false;
    int calls = 0;
};

class CountingObserver : public DocumentObserver {
public:
    void documentChanged() override { ++count; }
    int count = 0;
};

class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.buildKeyTables();
        state.resetToDefaults(1);
        document.start();
        keeper.mirror = state; // the copy starts as the configuration the document starts with
        document.setRecovery(&keeper);
        document.addObserver(observer);
    }

    // What the key editor does: a macro on one slot, between a snapshot of that slot and a commit.
    bool giveMacro(int keyIndex, int steps) {
        const int32_t slot = AppState::slotIndex(keyIndex, 0);
        const Configuration before = document.snapshot(slot);
        state.modes[static_cast<std::size_t>(slot)] = static_cast<int32_t>(AssignKind::Macro);
        state.comboKeys[static_cast<std::size_t>(slot)].clear();
        for (int i = 0; i < steps; ++i)
            state.comboKeys[static_cast<std::size_t>(slot)].append("A  ↓↓");
        return document.commit(before, "宏", "macro");
    }
    std::size_t steps(int keyIndex) const {
        return state.comboKeys[static_cast<std::size_t>(AppState::slotIndex(keyIndex, 0))].size();
    }
    // The mirror holds what the document holds.
    bool mirrored() const { return sameContent(keeper.mirror, Configuration::of(state)); }

    AppState state;
    Document document{state};
    MirrorKeeper keeper{state};
    CountingObserver observer;
};

TEST_F(DocumentTest, EditsAreStepsThatTheMarksTheRecoveryCopyAndTheObserversFollow) {
    EXPECT_FALSE(document.hasUnsavedChanges());
    ASSERT_TRUE(giveMacro(2, 3));
    EXPECT_TRUE(document.hasUnsavedChanges());
    EXPECT_TRUE(document.keyboardBehind());
    EXPECT_TRUE(keeper.kept);
    EXPECT_TRUE(mirrored());
    EXPECT_EQ(observer.count, 1);
    EXPECT_EQ(document.history().nextUndo()->english, "macro");

    // An editor closed without a change: no step, nothing handed on, the window is still told.
    const int handed = keeper.calls;
    EXPECT_FALSE(document.commit(document.snapshot(), "宏", "macro"));
    EXPECT_EQ(document.history().undoCount(), 1u);
    EXPECT_EQ(keeper.calls, handed);
    EXPECT_EQ(observer.count, 2);

    ASSERT_TRUE(giveMacro(3, 1));
    document.resetToDefaults();
    EXPECT_EQ(document.history().nextUndo()->chinese, "默认设置");
    EXPECT_EQ(steps(2), 0u);
    ASSERT_TRUE(document.undo());
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(steps(2), 3u);
    EXPECT_EQ(steps(3), 0u);
    EXPECT_TRUE(mirrored()) << "undone steps reach the copy";
    ASSERT_TRUE(document.undo());
    EXPECT_FALSE(document.hasUnsavedChanges()) << "undone to what was saved";
    EXPECT_FALSE(keeper.kept);
    EXPECT_FALSE(document.undo());
    ASSERT_TRUE(document.redo());
    EXPECT_TRUE(keeper.kept);
    EXPECT_TRUE(mirrored());

    // Removed observers are told nothing more.
    document.removeObserver(observer);
    const int told = observer.count;
    ASSERT_TRUE(giveMacro(4, 2));
    EXPECT_EQ(observer.count, told);
}

TEST_F(DocumentTest, WhatCountsAsSavedAfterEachCommand) {
    std::string pattern = (fs::temp_directory_path() / "tovik-document-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;

    // Written to the keyboard: nothing unsaved, the keyboard holds it.
    ASSERT_TRUE(giveMacro(2, 2));
    document.markWritten();
    EXPECT_FALSE(document.hasUnsavedChanges());
    EXPECT_FALSE(document.keyboardBehind());
    EXPECT_FALSE(keeper.kept);

    // Exported: saved, though the keyboard does not hold it; a failed export saves nothing.
    ASSERT_TRUE(giveMacro(3, 2));
    fs::create_directory(dir / "folder.prf");
    EXPECT_EQ(document.exportProfile(dir / "folder.prf").status, ProfileStatus::CannotWrite);
    EXPECT_TRUE(document.hasUnsavedChanges());
    ASSERT_TRUE(document.exportProfile(dir / "p.prf"));
    EXPECT_FALSE(document.hasUnsavedChanges());
    EXPECT_TRUE(document.keyboardBehind());
    const std::string exported = exportProfileBytes(state);

    // Imported: one undoable step, saved; the copy never keeps an imported profile.
    ASSERT_TRUE(giveMacro(4, 2));
    const int handed = keeper.calls;
    const ProfileResult imported = document.importProfile(exported + "<Extra/>\r\n", "\"p.prf\"");
    ASSERT_TRUE(imported) << imported.reason;
    EXPECT_EQ(imported.warnings.size(), 1u);
    EXPECT_EQ(steps(4), 0u);
    EXPECT_FALSE(document.hasUnsavedChanges());
    EXPECT_TRUE(document.keyboardBehind());
    EXPECT_EQ(keeper.calls, handed + 1);
    EXPECT_FALSE(keeper.kept);
    EXPECT_TRUE(mirrored());
    EXPECT_EQ(document.history().nextUndo()->english, "Import");
    ASSERT_TRUE(document.undo());
    EXPECT_EQ(steps(4), 2u);
    EXPECT_TRUE(document.hasUnsavedChanges());

    // A refused profile changes nothing; checking one changes nothing either.
    const std::size_t undoSteps = document.history().undoCount();
    const ProfileResult refused = document.importProfile("<Profile/>", "\"q.prf\"");
    EXPECT_EQ(refused.status, ProfileStatus::NotProfile);
    EXPECT_EQ(refused.reason, "\"q.prf\" is not a Tovik profile");
    EXPECT_EQ(steps(4), 2u);
    EXPECT_EQ(document.history().undoCount(), undoSteps);
    EXPECT_TRUE(document.hasUnsavedChanges());
    EXPECT_EQ(Document::checkProfile(exported + "<Extra/>\r\n").warnings, imported.warnings);
    EXPECT_EQ(steps(4), 2u);

    // Recovered changes are a step and stay unsaved; giving them up drops the copy, not the changes.
    document.markSaved();
    const ProfileResult recovered = document.restoreRecovered(exported);
    ASSERT_TRUE(recovered) << recovered.reason;
    EXPECT_EQ(document.history().nextUndo()->chinese, "恢复");
    EXPECT_TRUE(document.hasUnsavedChanges());
    EXPECT_TRUE(keeper.kept);
    EXPECT_TRUE(mirrored());
    document.discardRecovery();
    EXPECT_FALSE(keeper.kept);
    EXPECT_TRUE(document.hasUnsavedChanges());
    fs::remove_all(dir);
}

} // namespace
} // namespace tovik
