/*
 * Runs the built tovikctl against a virtual keyboard whose state file sits in a temporary folder
 * for each test. Each run is captured as exit status, standard output and standard error through
 * files in that folder. Since every run names the same state file, a write followed by a read sees
 * the same keyboard memory. With --trace, the reports a run writes are recorded; writtenPayloads
 * turns them into hex strings that are compared with expected reports.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/AppState.h"
#include "model/Profile.h"
#include "tests/support/FileBytes.h"

using namespace tovik;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
namespace fs = std::filesystem;
using tovik::test::slurp;

namespace {

// status stays -1 when the process did not exit normally.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

// A temporary folder with the virtual keyboard's state file in it.
class TovikctlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep concurrent test processes and tests out of each
        // other's folders. Removing the folder first clears anything a previous run left behind.
        dir = fs::temp_directory_path() / ("tovikctl-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path at(const std::string& name) const { return dir / name; }
    // Extra virtual keyboard options, such as fault settings, follow the state file after a comma.
    std::string keyboard(const std::string& extra = "") const {
        return "--virtual-keyboard=state=" + at("kb.state").string() + (extra.empty() ? "" : "," + extra);
    }

    Outcome tovikctl(const std::string& args) const {
        // Standard input comes from /dev/null. The out and err files are overwritten on every
        // call, so they hold only the last run.
        const std::string command = std::string(TOVIKCTL_PATH) + " " + args + " >" + at("out").string() +
                                    " 2>" + at("err").string() + " </dev/null";
        Outcome run;
        const int raw = std::system(command.c_str());
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.out = slurp(at("out"));
        run.err = slurp(at("err"));
        return run;
    }

    // Written reports of the last traced run, as hexadecimal payloads (report identifier dropped).
    std::vector<std::string> writtenPayloads() const {
        // Only "W " lines are kept. substr(4) skips that prefix and the first two hex digits.
        std::vector<std::string> payloads;
        std::istringstream lines(slurp(at("trace")));
        for (std::string line; std::getline(lines, line);)
            if (line.starts_with("W ")) payloads.push_back(line.substr(4));
        return payloads;
    }

    fs::path dir;
};

std::string payload(std::string hexStart) {
    // Pads the start of a payload with '0' to 128 hex digits, e.g. "00f1" gets 124 zeros.
    return hexStart.append(128 - hexStart.size(), '0');
}

// Like a plain list builder, but it also sets SizeOfView before the items are appended.
ViewList listOf(std::vector<std::string> items, int32_t sizeOfView) {
    ViewList list;
    list.SizeOfView = sizeOfView;
    for (const auto& item : items)
        list.append(item);
    return list;
}

} // namespace

TEST_F(TovikctlTest, DefaultsWrittenAndReadBackGiveTheSameProfile) {
    ASSERT_EQ(tovikctl("defaults --type 1 " + at("defaults.prf").string()).status, 0);
    ASSERT_EQ(tovikctl(keyboard() + " write " + at("defaults.prf").string()).status, 0);
    const Outcome readRun = tovikctl(keyboard() + " read " + at("back.prf").string());
    ASSERT_EQ(readRun.status, 0) << readRun.err;
    EXPECT_EQ(slurp(at("back.prf")), slurp(at("defaults.prf")));
    // Standard error is a file here, not a terminal, so no progress output may appear.
    EXPECT_EQ(readRun.err, "") << "no progress bar when standard error is no terminal";
}

// Stores one combination, one macro, one emulation and one mouse function in known slots, then
// checks the traced write. The expected count is 170: one opening report, 84 top-layer keys at 1
// to 84, 84 Fn-layer keys at 85 to 168, and the end report at 169. So key 4 on the Fn layer is
// report 84 + 4 = 88.
TEST_F(TovikctlTest, ListKindsGoOutAsTheirReportsAndReadBackByTheReadRules) {
    AppState state;
    state.buildKeyTables();
    const auto set = [&](int32_t key, int32_t level, AssignKind kind, int32_t hw, ViewList list) {
        const int32_t slot = AppState::slotIndex(key, level);
        state.modes[slot] = static_cast<int32_t>(kind);
        state.hwCodes[slot] = hw;
        state.comboKeys[slot] = list;
    };
    set(1, 0, AssignKind::Combo, 0, listOf({"Left CONTROL", "C"}, 6));
    ViewList macro = listOf({"A  ↓↓", "[50 ms]", "A  ↑↑"}, 9);
    macro.PlayMode = 1;
    set(2, 0, AssignKind::Macro, 0, macro);
    ViewList emulation = listOf({"A", "B"}, 9);
    emulation.Delay = 45;
    set(3, 0, AssignKind::Emulation, 0, emulation);
    set(4, 1, AssignKind::Mouse, 199, {});
    state.areas[84] = {1, 2, 3};
    ASSERT_TRUE(exportProfile(state, at("rich.prf")));

    const Outcome write = tovikctl(keyboard() + " --no-backup --trace " + at("trace").string() + " write " +
                                   at("rich.prf").string());
    ASSERT_EQ(write.status, 0) << write.err;
    const auto reports = writtenPayloads();
    ASSERT_EQ(reports.size(), 170u);
    EXPECT_EQ(reports[0], payload("00f1"));
    const int ctrl = state.valueForLabel("Left CONTROL"), c = state.valueForLabel("C");
    char combo[32];
    // The two key codes come from the key tables and are written as two lower-case hex digits
    // each, after the fixed start.
    std::snprintf(combo, sizeof combo, "00f001010002%02x%02x", ctrl, c);
    EXPECT_EQ(reports[1], payload(combo));
    // The macro: type 3 (while held), one cycle field 0, step delays, two steps A, 50 ms, A.
    EXPECT_THAT(reports[2], ::testing::StartsWith("00f0010203"));
    // The emulation: continuous, interval 45, two codes.
    EXPECT_THAT(reports[3], ::testing::StartsWith("00f0010301"));
    // The left double click: two left clicks on the Fn layer.
    EXPECT_EQ(reports[84 + 4], payload("00f0020400028282"));
    // The end report is "00" followed by 63 repeats of "f6": 128 hex digits, like every other
    // payload.
    std::string end = "00";
    for (int i = 0; i < 63; ++i)
        end += "f6";
    EXPECT_EQ(reports[169], end);

    ASSERT_EQ(tovikctl(keyboard() + " read " + at("back.prf").string()).status, 0);
    AppState back;
    back.buildKeyTables();
    ASSERT_TRUE(importProfile(back, at("back.prf")));
    // When read back, the modes are 2 for the combination, 3 for the macro, 4 for the emulation
    // and 6 for the mouse function. The mouse function's code 199 survives.
    EXPECT_EQ(back.modes[AppState::slotIndex(1, 0)], 2);
    EXPECT_THAT(back.comboKeys[AppState::slotIndex(1, 0)].items(), ElementsAre("Left CONTROL", "C"));
    EXPECT_EQ(back.modes[AppState::slotIndex(2, 0)], 3);
    // The read rules return the macro's key steps as plain "A" without press or release arrows.
    EXPECT_THAT(back.comboKeys[AppState::slotIndex(2, 0)].items(), ElementsAre("A", "[50 ms]", "A"));
    EXPECT_EQ(back.comboKeys[AppState::slotIndex(2, 0)].PlayMode, 1);
    EXPECT_EQ(back.modes[AppState::slotIndex(3, 0)], 4);
    EXPECT_EQ(back.comboKeys[AppState::slotIndex(3, 0)].Delay, 45);
    EXPECT_EQ(back.modes[AppState::slotIndex(4, 1)], 6);
    EXPECT_EQ(back.hwCodes[AppState::slotIndex(4, 1)], 199);
    // Only the keys were written, so area 84 comes back black rather than with its exported
    // colour.
    EXPECT_EQ(back.areas[84], (BacklightArea{0, 0, 0})) << "the backlight was never written";
}

TEST_F(TovikctlTest, LightWriteThenLightRead) {
    AppState state;
    state.buildKeyTables();
    state.resetToDefaults(1);
    // Each area gets a different colour (a, 2a, 255 - a), so a swapped or shifted area would show
    // up after the read.
    for (int32_t a = 1; a < kAreaCount; ++a)
        state.areas[a] = {a, 2 * a, 255 - a};
    ASSERT_TRUE(exportProfile(state, at("light.prf")));
    ASSERT_EQ(tovikctl(keyboard() + " light-write " + at("light.prf").string()).status, 0);
    ASSERT_EQ(tovikctl(keyboard() + " light-read " + at("back.prf").string()).status, 0);
    AppState back;
    back.buildKeyTables();
    ASSERT_TRUE(importProfile(back, at("back.prf")));
    for (int32_t a = 1; a < kAreaCount; ++a)
        EXPECT_EQ(back.areas[a], state.areas[a]) << "area " << a;
}

TEST_F(TovikctlTest, FlashSendsOneReportPerRecordAndNoneOfABadFile) {
    std::ofstream(at("good.hex")) << ":020000040800F2\n:0400000001020304F2\n:00000001FF\n";
    const Outcome good = tovikctl(keyboard() + " --no-backup --trace " + at("trace").string() + " flash " +
                                  at("good.hex").string());
    ASSERT_EQ(good.status, 0) << good.err;
    // Each record line becomes one report. The record's hex digits follow a fixed start in lower
    // case, and the rest is padded.
    EXPECT_THAT(writtenPayloads(), ElementsAre(payload("003a020000040800f2"),
                                               payload("003a0400000001020304f2"), payload("003a00000001ff")));

    // A refused file is refused before the keyboard is opened: no report at all, not even a trace.
    fs::remove(at("trace"));
    std::ofstream(at("bad.hex")) << ":020000040800F2\n:0400000001020304F3\n";
    const Outcome bad =
        tovikctl(keyboard() + " --trace " + at("trace").string() + " flash " + at("bad.hex").string());
    EXPECT_EQ(bad.status, 2);
    EXPECT_THAT(bad.err, HasSubstr("bad.hex:2"));
    EXPECT_TRUE(writtenPayloads().empty());
}

TEST_F(TovikctlTest, ExitStatusesAndOneLineErrors) {
    ASSERT_EQ(tovikctl("defaults --type 3 " + at("d.prf").string()).status, 0);
    std::ofstream(at("not.prf")) << "<Other/>";
    std::ofstream(at("broken.prf")) << "<Tovik><KEY";

    struct Case {
        std::string args;
        int status;
        std::string message;
    };
    // The cases show the exit statuses: 0 on success, 1 when the keyboard fails during a transfer,
    // 2 for input or usage that is refused, and 3 when the keyboard is not found. An empty message
    // checks the status only.
    const std::vector<Case> cases = {
        {keyboard() + " write " + at("d.prf").string(), 0, ""},
        {keyboard() + " version", 0, ""},
        {keyboard("fail-write-after=20") + " write " + at("d.prf").string(), 1, "writing the keys failed"},
        {keyboard("no-reply-after=0") + " read " + at("r.prf").string(), 1, "reading the keys failed"},
        {keyboard("unplug-after=3") + " light-write " + at("d.prf").string(), 1,
         "writing the backlight failed"},
        {keyboard() + " write " + at("missing.prf").string(), 2, "cannot read the profile"},
        {keyboard() + " write " + at("not.prf").string(), 2, "cannot read the profile"},
        {keyboard() + " write " + at("broken.prf").string(), 2, "cannot read the profile"},
        {keyboard() + " flash " + at("missing.hex").string(), 2, "cannot read the firmware file"},
        {"defaults --type 6 " + at("x.prf").string(), 2, "type"},
        {"frobnicate", 2, ""},
        {"--virtual-keyboard=bogus=1 list", 2, "bogus"},
        {"--virtual-keyboard=pid=5750 write " + at("d.prf").string(), 3, "keyboard not found"},
        {"--virtual-keyboard=pid=5750 list", 3, "keyboard not found"},
    };
    for (const auto& c : cases) {
        const Outcome run = tovikctl(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        if (!c.message.empty()) {
            EXPECT_THAT(run.err, HasSubstr(c.message)) << c.args;
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.args << "\n" << run.err;
        }
    }
}

TEST_F(TovikctlTest, CheckListsXmlFaultsAsWarningsAndRefusesOnlyWhatCannotBeRead) {
    ASSERT_EQ(tovikctl("defaults --type 1 " + at("d.prf").string()).status, 0);
    const std::string good = slurp(at("d.prf"));
    // Text after the root element is only a warning. The profile is still read in full, and
    // normalizing writes out the original text.
    std::ofstream(at("extra.prf"), std::ios::binary) << good << "<Extra/>\r\n";
    const Outcome extra =
        tovikctl("check " + at("extra.prf").string() + " --normalize " + at("n.prf").string());
    EXPECT_EQ(extra.status, 0) << extra.err;
    EXPECT_THAT(extra.err, HasSubstr("warning: " + at("extra.prf").string() + ": line "));
    EXPECT_THAT(extra.err, HasSubstr("<Extra> stands outside the root element"));
    EXPECT_EQ(slurp(at("n.prf")), good) << "everything was read";

    // Cutting the last 12 characters leaves a profile that cannot be read, so check refuses it
    // with status 2.
    std::ofstream(at("cut.prf"), std::ios::binary) << good.substr(0, good.size() - 12);
    const Outcome cut = tovikctl("check " + at("cut.prf").string());
    EXPECT_EQ(cut.status, 2);
    EXPECT_THAT(cut.err, HasSubstr("cut off"));
}

TEST_F(TovikctlTest, EveryCommandHasHelp) {
    // Each command's --help must exit 0 and print a usage text on standard output.
    for (const char* command : {"list", "version", "defaults", "check", "write", "read", "light-write",
                                "light-read", "flash", "keys", "doctor"}) {
        const Outcome run = tovikctl(std::string(command) + " --help");
        EXPECT_EQ(run.status, 0) << command;
        EXPECT_THAT(run.out, HasSubstr("Usage")) << command;
    }
}
