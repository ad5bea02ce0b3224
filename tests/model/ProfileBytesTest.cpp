// Profiles in memory: the bytes give what the file gives, in both directions, refusals and warnings
// included.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/AppState.h"
#include "model/Profile.h"
#include "tests/support/FileBytes.h"

namespace tovik {
namespace {

namespace fs = std::filesystem;
using tovik::test::slurp;
using tovik::test::spit;

// Removes every CR, which turns CR LF line ends into LF.
std::string withoutCr(std::string text) {
    std::erase(text, '\r');
    return text;
}

// ASCII text as UTF-16 little-endian with its mark.
std::string utf16(const std::string& ascii) {
    // Each byte is followed by a zero byte, which is correct UTF-16 only for ASCII input.
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

class ProfileBytes : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tovik-profile-bytes-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in pattern in place, so afterwards pattern names the folder
        // it made.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        // The state gets a catalogue macro, a predefined combo, an area and a macro on key 5's
        // layer-1 slot, so rich.prf has content in those sections. Its bytes are kept in rich.
        state = fresh();
        state.predefinedMacros.append("New Macro 1");
        ViewList steps;
        steps.SizeOfView = 7;
        for (const char* step : {"A  ↓↓", "[30 ms]", "A  ↑↑"})
            steps.append(step);
        state.predefinedMacros.setChild(0, steps);
        state.predefinedCombos.append("<>|");
        state.areas[7] = {1, 2, 3};
        const int32_t slot = AppState::slotIndex(5, 1);
        state.modes[slot] = static_cast<int32_t>(AssignKind::Macro);
        state.comboKeys[slot] = steps;
        ASSERT_TRUE(exportProfile(state, dir / "rich.prf"));
        rich = slurp(dir / "rich.prf");
    }
    void TearDown() override { fs::remove_all(dir); }

    static AppState fresh() {
        AppState s;
        s.buildKeyTables();
        s.resetToDefaults(1);
        return s;
    }

    fs::path dir;
    AppState state;
    std::string rich;
};

TEST_F(ProfileBytes, ImportGivesWhatTheFileGives) {
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    // keys is rich cut before <CurrentSettings>. It is a document without its end, which is
    // refused as NotXml.
    const std::string keys = rich.substr(0, rich.find("<CurrentSettings>"));
    const std::string lf = withoutCr(rich);
    const struct {
        const char* what;
        std::string bytes;
        ProfileStatus status;
    } cases[] = {
        {"an export", rich, ProfileStatus::Ok},
        {"lines ended by LF", lf, ProfileStatus::Ok},
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + rich, ProfileStatus::Ok},
        {"UTF-16 with a mark", utf16(lf.substr(0, lf.find("<PredefinedMacro>")) + "</Tovik>\n"),
         ProfileStatus::Ok},
        {"an 8-bit code page",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Tovik><PredefinedCombo><List>"
         "<x ID=\"0\" t1=\"\xE9t\xE9\"/></List></PredefinedCombo></Tovik>\r\n",
         ProfileStatus::Ok},
        {"warnings", rich + "<Extra/>\r\n", ProfileStatus::Ok},
        {"a section out of order", declaration + "<Tovik>\r\n" + rich.substr(rich.find("<CurrentSettings>")),
         ProfileStatus::Ok},
        {"nothing", "", ProfileStatus::NotXml},
        {"text", "profile1", ProfileStatus::NotXml},
        {"cut off", keys, ProfileStatus::NotXml},
        {"another root", declaration + "<Profile/>\r\n", ProfileStatus::NotProfile},
    };
    // Each case is written to in.prf and imported twice, each time into a copy of the same state:
    // once from the path and once from the bytes, named as the path in quotes. Status, reason,
    // warnings, the resulting configuration and the kept text must all agree.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = dir / "in.prf";
        spit(path, c.bytes);
        AppState fromFile = state;
        AppState fromBytes = state;
        ProfileText fileText;
        ProfileText bytesText;
        const ProfileResult file = importProfile(fromFile, path, fileText);
        const ProfileResult bytes =
            importProfileBytes(fromBytes, c.bytes, bytesText, "\"" + path.string() + "\"");
        EXPECT_EQ(file.status, c.status) << file.reason;
        EXPECT_EQ(bytes.status, file.status);
        EXPECT_EQ(bytes.reason, file.reason);
        EXPECT_EQ(bytes.warnings, file.warnings);
        EXPECT_EQ(exportProfileBytes(fromBytes), exportProfileBytes(fromFile)) << "the same configuration";
        EXPECT_EQ(bytesText.bytes, fileText.bytes);
        EXPECT_EQ(bytesText.keys, fileText.keys);
        EXPECT_EQ(bytesText.replaceable, fileText.replaceable);
    }

    // Without a name the reason speaks of the profile; a file's reason names the file.
    AppState s = fresh();
    // Without a name, the reason says "the profile" where a file's name would otherwise stand.
    EXPECT_EQ(importProfileBytes(s, "<Profile/>").reason, "the profile is not a Tovik profile");
    const ProfileResult missing = importProfile(s, dir / "absent.prf");
    EXPECT_EQ(missing.status, ProfileStatus::CannotOpen);
    EXPECT_NE(missing.reason.find("absent.prf"), std::string::npos) << missing.reason;
}

TEST_F(ProfileBytes, ExportGivesTheBytesTheFileGets) {
    // The whole export to bytes equals the file SetUp wrote.
    EXPECT_EQ(exportProfileBytes(state), rich);

    // Saves over an imported text: whole, and with only the changed keys replaced; for a text with
    // LF line ends, one with CR LF and one that cannot be replaced piece by piece.
    const int32_t slot = AppState::slotIndex(2, 0);
    const int32_t changed[] = {slot};
    // The three originals are rich with LF line ends, rich as written with CR LF, and rich after a
    // UTF-8 mark. Each is imported keeping its text, then key 2's layer-0 slot becomes a Single
    // key with HWCode 4.
    for (const std::string& original : {withoutCr(rich), rich, "\xEF\xBB\xBF" + rich}) {
        SCOPED_TRACE(original.substr(0, 3));
        const fs::path path = dir / "edit.prf";
        spit(path, original);
        AppState edited = fresh();
        ProfileText like;
        ASSERT_TRUE(importProfile(edited, path, like));
        edited.modes[static_cast<std::size_t>(slot)] = static_cast<int32_t>(AssignKind::Single);
        edited.hwCodes[static_cast<std::size_t>(slot)] = 4;

        // The bytes and the file from the changed-keys save must be equal.
        const std::string keysOnly = exportChangedKeysBytes(edited, like, changed);
        ASSERT_TRUE(exportChangedKeys(edited, like, changed, path));
        EXPECT_EQ(keysOnly, slurp(path));
        if (like.replaceable) {
            // keys[slot].first is where the slot's element starts in the text, and every byte
            // before it must come unchanged from the original.
            const std::size_t before = like.keys[static_cast<std::size_t>(slot)].first;
            EXPECT_EQ(keysOnly.substr(0, before), original.substr(0, before));
        }

        const std::string whole = exportProfileBytes(edited, like);
        ASSERT_TRUE(exportProfile(edited, like, path));
        EXPECT_EQ(whole, slurp(path));
        // A whole save over imported text keeps its line ends: CR appears in the output exactly
        // when it appeared in the original.
        EXPECT_EQ(whole.find('\r') != std::string::npos, original.find('\r') != std::string::npos);
    }

    // Writing bytes to a file that cannot be written is refused as an export is.
    fs::create_directory(dir / "folder.prf");
    // A path that is a folder is refused with CannotWrite, and the reason says it is a folder.
    const ProfileResult refused = writeProfileBytes(rich, dir / "folder.prf");
    EXPECT_EQ(refused.status, ProfileStatus::CannotWrite);
    EXPECT_NE(refused.reason.find("is a folder"), std::string::npos) << refused.reason;
}

} // namespace
} // namespace tovik
