/*
 * Runs the tovikctl binary against a virtual keyboard to check the backups commands: listing,
 * showing, exporting and restoring saved copies. It also checks the read of the keyboard before
 * its first write, the warning when no copy can be saved, and restoring after a wiping firmware
 * download. Every test starts from two type-1 profiles, A and B, that differ from the defaults in
 * a few keys. A diff against a read of the keyboard then shows which one the keyboard holds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "device_ops/KeyboardCopies.h"
#include "tests/cli/TovikctlRun.h"
#include "tests/support/IntelHex.h"

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

class Backups : public tovik::test::TovikctlRun {
protected:
    // The copies folder is shared by the process, so it is emptied here. A maps Caps Lock to ESC
    // and F1 to Ctrl+C; B maps F5 to mute on the fn layer.
    void SetUp() override {
        TovikctlRun::SetUp();
        // The copies an earlier test of this process kept are not this test's.
        std::filesystem::remove_all(tovik::KeyboardCopies::defaultFolder());
        ASSERT_EQ(tovikctl("defaults --type 1 " + at("A.prf")).status, 0);
        ASSERT_EQ(tovikctl("defaults --type 1 " + at("B.prf")).status, 0);
        ASSERT_EQ(tovikctl("assign " + at("A.prf") + " \"Caps Lock\" key:ESC").status, 0);
        ASSERT_EQ(tovikctl("assign " + at("A.prf") + " F1 combo:Ctrl+C").status, 0);
        ASSERT_EQ(tovikctl("assign " + at("B.prf") + " F5 media:mute --layer fn").status, 0);
    }

    // Whether the keyboard now holds the keys and colours of the profile (diff of a read against it).
    void expectKeyboardHolds(const std::string& profile) {
        // The keyboard is read into back.prf; diff exits 0 only when the two profiles match.
        const auto read = tovikctl(keyboard() + " read " + at("back.prf"));
        ASSERT_EQ(read.status, 0) << read.err;
        const auto diff = tovikctl("diff " + at(profile) + " " + at("back.prf"));
        EXPECT_EQ(diff.status, 0) << diff.out;
    }

    std::string firmware() {
        // Rewritten on each call; returns the file's path.
        std::ofstream(at("fw.hex"), std::ios::binary)
            << tovik::test::intelHexRecord(0, 0, {1, 2, 3, 4}) << "\r\n"
            << tovik::test::intelHexRecord(1, 0, {}) << "\r\n";
        return at("fw.hex");
    }
};

} // namespace

TEST_F(Backups, RestoringTheCopyOfAnEarlierWriteGivesItsKeysBack) {
    // Two writes leave three copies, and number 2 is the one made after writing A, so restoring it
    // puts A's keys back.
    ASSERT_EQ(tovikctl(keyboard() + " write " + at("A.prf")).status, 0);
    ASSERT_EQ(tovikctl(keyboard() + " write " + at("B.prf")).status, 0);
    const auto list = tovikctl(keyboard() + " backups list");
    ASSERT_EQ(list.status, 0) << list.err;
    // Newest first: B, A, and what the fresh keyboard held before the first write.
    std::istringstream lines(list.out);
    std::vector<std::string> rows;
    for (std::string line; std::getline(lines, line);)
        rows.push_back(line);
    ASSERT_EQ(rows.size(), 3u) << list.out;
    // Each row starts with its copy number.
    EXPECT_THAT(rows[0], StartsWith(" 1  "));
    EXPECT_THAT(rows[1], HasSubstr("after a key write"));
    EXPECT_THAT(rows[2], HasSubstr("before the first write"));

    const auto restore = tovikctl(keyboard() + " backups restore 2");
    ASSERT_EQ(restore.status, 0) << restore.err;
    EXPECT_THAT(restore.out, StartsWith("Restored the copy from "));
    expectKeyboardHolds("A.prf");
    // The read found what the restore left: no copy of the same again.
    const auto show = tovikctl(keyboard() + " backups show 1");
    EXPECT_EQ(show.status, 0) << show.err;
    // Copy 1 is now the one the restore made.
    EXPECT_THAT(show.out, HasSubstr("after a restore"));
    EXPECT_THAT(show.out, HasSubstr("Caps Lock    #000000  key        ESC"));
}

TEST_F(Backups, FlashWithRestoreGivesBackWhatAWipingDownloadTookAway) {
    // The keyboard option makes a flash wipe it. A's keys and lights are written, and flash
    // --restore must leave them on the keyboard.
    const std::string wiping = keyboard("wipe-on-flash=1");
    ASSERT_EQ(tovikctl(wiping + " write " + at("A.prf")).status, 0);
    ASSERT_EQ(tovikctl(wiping + " light-write " + at("A.prf")).status, 0);
    const auto flash = tovikctl(wiping + " flash --restore " + firmware());
    ASSERT_EQ(flash.status, 0) << flash.err;
    expectKeyboardHolds("A.prf");

    // Without --restore the download leaves the keyboard empty.
    ASSERT_EQ(tovikctl(wiping + " flash " + firmware()).status, 0);
    ASSERT_EQ(tovikctl(keyboard() + " read " + at("wiped.prf")).status, 0);
    // diff exits 1 when the profiles differ.
    EXPECT_EQ(tovikctl("diff " + at("A.prf") + " " + at("wiped.prf")).status, 1);
}

TEST_F(Backups, TheFirstWriteReadsTheKeyboardUnlessToldNotTo) {
    struct Case {
        const char* global;
        bool reads;
    };
    // Each pass removes the copies and the keyboard's state file, so the write is a first write.
    // With --no-backup the trace has neither read request, and one copy is kept instead of two.
    for (const Case c : {Case{"", true}, Case{"--no-backup ", false}}) {
        SCOPED_TRACE(c.global);
        std::filesystem::remove_all(tovik::KeyboardCopies::defaultFolder());
        std::filesystem::remove(at("kb.state"));
        ASSERT_EQ(
            tovikctl(keyboard() + " " + c.global + "--trace " + at("trace") + " write " + at("A.prf")).status,
            0);
        const std::string trace = tovik::test::slurp(at("trace"));
        // The key read request, then the backlight read request, come before the write begins.
        const auto keyRead = trace.find("W 0000f2");
        const auto lightRead = trace.find("W 0000e2");
        const auto write = trace.find("W 0000f1");
        ASSERT_NE(write, std::string::npos);
        if (c.reads) {
            EXPECT_LT(keyRead, lightRead);
            EXPECT_LT(lightRead, write);
        } else {
            EXPECT_EQ(keyRead, std::string::npos);
            EXPECT_EQ(lightRead, std::string::npos);
        }
        EXPECT_EQ(tovik::KeyboardCopies().list(1).size(), c.reads ? 2u : 1u);
    }
}

TEST_F(Backups, AStateFolderThatCannotBeWrittenIsToldAndTheWriteSucceeds) {
    // XDG_STATE_HOME points at a file, so no copy can be kept. The write still succeeds and stderr
    // warns with the path. The variable is put back right after the run.
    std::ofstream(at("blocked")) << "a file, not a folder";
    const std::string home = std::getenv("XDG_STATE_HOME");
    ::setenv("XDG_STATE_HOME", at("blocked").c_str(), 1);
    const auto write = tovikctl(keyboard() + " write " + at("A.prf"));
    ::setenv("XDG_STATE_HOME", home.c_str(), 1);
    EXPECT_EQ(write.status, 0);
    EXPECT_THAT(write.err,
                HasSubstr("tovikctl: warning: no copy of the keyboard's configuration was kept: "));
    EXPECT_THAT(write.err, HasSubstr(at("blocked")));
}

TEST_F(Backups, ExportAndMistakenNumbers) {
    ASSERT_EQ(tovikctl(keyboard() + " write " + at("A.prf")).status, 0);
    ASSERT_EQ(tovikctl(keyboard() + " backups export 1 " + at("copy.prf")).status, 0);
    EXPECT_EQ(tovikctl("diff " + at("A.prf") + " " + at("copy.prf")).status, 0);

    // One write leaves two copies, so asking for copy 3 exits with status 2 and a message giving
    // the count.
    const auto missing = tovikctl(keyboard() + " backups show 3");
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err,
              "tovikctl: there is no copy 3: keyboard type 1 has 2 copies (see 'tovikctl backups "
              "list')\n");
    // Without a keyboard the only type with copies is meant; a type without copies has none.
    EXPECT_EQ(tovikctl("backups export 1 " + at("again.prf")).status, 0);
    const auto other = tovikctl("backups --type 3 list");
    EXPECT_EQ(other.status, 0);
    EXPECT_EQ(other.out, "No copies of keyboard type 3 are kept yet.\n");
    EXPECT_EQ(tovikctl("backups restore 1").status, 3) << "restoring needs the keyboard";
}
