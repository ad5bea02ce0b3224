// Saving a change of a few keys by replacing only their elements in the file's text.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/Profile.h"
#include "tests/support/FileBytes.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;
using tovik::test::slurp;
using tovik::test::spit;

class ProfileKeyChange : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder name holds the process id and the test name so that each test has its own.
        // Anything left from an earlier run is removed first.
        dir = fs::temp_directory_path() / ("tovik-keychange-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        original.buildKeyTables();
        original.resetToDefaults(1);
        // original is type-1 defaults plus a catalogue macro "m", the same macro on key 2's
        // layer-0 slot, and an area.
        ViewList macro;
        macro.SizeOfView = 7;
        for (const char* step : {"A  ↓↓", "[20 ms]", "A  ↑↑"})
            macro.append(step);
        original.predefinedMacros.append("m");
        original.predefinedMacros.setChild(0, macro);
        original.modes[AppState::slotIndex(2, 0)] = static_cast<int32_t>(AssignKind::Macro);
        original.comboKeys[AppState::slotIndex(2, 0)] = macro;
        original.areas[5] = {1, 2, 3};
    }
    void TearDown() override { fs::remove_all(dir); }

    // Imports `name` keeping its text, changes three slots as assign does (FN on both layers of
    // Caps Lock, a macro replaced by a key) and saves to "out.prf"; returns the changed state.
    AppState changeAndSave(const std::string& name, ProfileText& text) const {
        // A state with only its key tables built, so everything else in it comes from the import.
        AppState s;
        s.buildKeyTables();
        EXPECT_TRUE(importProfile(s, dir / name, text));
        // These three slots are the ones passed as changed. slots[2] is key 2's layer-0 slot,
        // which original gave a macro; here it becomes a Single key and its step list is cleared.
        const std::vector<int32_t> slots = {AppState::slotIndex(47, 0), AppState::slotIndex(47, 1),
                                            AppState::slotIndex(2, 0)};
        for (int32_t level : {0, 1}) {
            s.modes[AppState::slotIndex(47, level)] = static_cast<int32_t>(AssignKind::Function);
            s.hwCodes[AppState::slotIndex(47, level)] = 156;
        }
        s.modes[slots[2]] = static_cast<int32_t>(AssignKind::Single);
        s.hwCodes[slots[2]] = 43;
        s.comboKeys[slots[2]].clear();
        // text holds what the import kept of the file, and its replaceable flag tells the save
        // whether single elements can be swapped.
        EXPECT_TRUE(exportChangedKeys(s, text, slots, dir / "out.prf"));
        return s;
    }

    fs::path dir;
    AppState original;
};

TEST_F(ProfileKeyChange, GivesWhatAWholeExportGivesForAnExportedFile) {
    ASSERT_TRUE(exportProfile(original, dir / "in.prf"));
    ProfileText text;
    const AppState changed = changeAndSave("in.prf", text);
    // For a file the program wrote, replacing only the changed elements gives the same bytes as
    // exporting the whole changed state.
    EXPECT_TRUE(text.replaceable);
    ASSERT_TRUE(exportProfile(changed, dir / "whole.prf"));
    EXPECT_EQ(slurp(dir / "out.prf"), slurp(dir / "whole.prf"));
}

TEST_F(ProfileKeyChange, KeepsEveryOtherByteOfAFileWrittenByHand) {
    ASSERT_TRUE(exportProfile(original, dir / "in.prf"));
    std::string bytes = slurp(dir / "in.prf");
    // A comment, other line ends and the F1 key written twice (the second one counts).
    bytes.insert(bytes.find("<PredefinedCombo>"), "<!-- mine -->\n");
    const std::string f1 = "<KEY ID=\"2\" Level=\"0\"";
    // The hand-written duplicate is inserted before the exported element, so the exported one
    // comes second.
    bytes.insert(bytes.find(f1), "<KEY ID=\"2\" Level=\"0\" Mode=\"1\" HWCode=\"9\"></KEY>\n");
    spit(dir / "in.prf", bytes);

    ProfileText text;
    const AppState changed = changeAndSave("in.prf", text);
    ASSERT_TRUE(text.replaceable);
    // The comment and the duplicate element come through the save unchanged.
    const std::string out = slurp(dir / "out.prf");
    EXPECT_NE(out.find("<!-- mine -->\n"), std::string::npos);
    EXPECT_NE(out.find("<KEY ID=\"2\" Level=\"0\" Mode=\"1\" HWCode=\"9\"></KEY>\n"), std::string::npos);

    // Reading the output back must give the changed configuration in every part compared.
    AppState back;
    back.buildKeyTables();
    ASSERT_TRUE(importProfile(back, dir / "out.prf"));
    EXPECT_EQ(back.modes, changed.modes);
    EXPECT_EQ(back.hwCodes, changed.hwCodes);
    EXPECT_EQ(back.comboKeys, changed.comboKeys);
    EXPECT_EQ(back.predefinedMacros, changed.predefinedMacros);
    EXPECT_EQ(back.areas, changed.areas);
}

TEST_F(ProfileKeyChange, ExportsWholeWhenTheTextCannotBeReplacedPieceByPiece) {
    ASSERT_TRUE(exportProfile(original, dir / "plain.prf"));
    const std::string plain = slurp(dir / "plain.prf");
    // A byte-order mark: the document's text is no longer the file's bytes.
    spit(dir / "bom.prf", "\xEF\xBB\xBF" + plain);
    // Caps Lock's Fn-layer element is missing.
    std::string missing = plain;
    const auto at = missing.find("<KEY ID=\"47\" Level=\"1\"");
    // The 8 is the length of "</KEY>" plus the CR LF that ends its line.
    missing.erase(at, missing.find("</KEY>", at) + 8 - at);
    spit(dir / "missing.prf", missing);

    // Neither file can be replaced piece by piece, so the changed-keys save must produce exactly
    // the bytes of a whole export.
    for (const char* name : {"bom.prf", "missing.prf"}) {
        ProfileText text;
        const AppState changed = changeAndSave(name, text);
        ASSERT_TRUE(exportProfile(changed, dir / "whole.prf"));
        EXPECT_EQ(slurp(dir / "out.prf"), slurp(dir / "whole.prf")) << name;
    }
}

} // namespace
} // namespace tovik
