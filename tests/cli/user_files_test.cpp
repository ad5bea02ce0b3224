// The user's files through the built tovikctl: faulty profiles, links and permissions, the trace,
// input that is no file, names a profile cannot keep, firmware files cut short, and what each
// command says about what it did.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "TovikctlRun.h"
#include "model/Profile.h"
#include "tests/support/FileBytes.h"

using namespace tovik;
using namespace tovik::test;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

namespace fs = std::filesystem;
using tovik::test::spit;

// Counts newline characters, so a single message ending in '\n' counts as 1 and a last line
// without a newline is not counted.
std::size_t lineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// A type 1 default profile "d.prf".
class UserFiles : public TovikctlRun {
protected:
    // Each test starts from d.prf, and defaults keeps its bytes for the checks that a refused
    // command left a file untouched.
    void SetUp() override {
        TovikctlRun::SetUp();
        ASSERT_EQ(tovikctl("defaults --type 1 " + at("d.prf")).status, 0);
        defaults = slurp(at("d.prf"));
    }

    // tovikctl under a time limit, for input that once made it wait for ever; a run that was
    // stopped by the limit has status 137.
    Outcome limited(const std::string& args) const {
        // stdin comes from /dev/null, so a command that reads it gets end of file instead of
        // waiting; stdout and stderr go to the files out and err, which are read back.
        const std::string command = "timeout -s KILL 60 " + std::string(TOVIKCTL_PATH) + " " + args + " >" +
                                    at("out") + " 2>" + at("err") + " </dev/null";
        const int raw = std::system(command.c_str());
        // When the shell does not exit normally, the status becomes -1.
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(at("out")), slurp(at("err"))};
    }

    // The lines of a text that start with `start`.
    static std::vector<std::string> linesStarting(const std::string& text, const std::string& start) {
        std::vector<std::string> out;
        std::istringstream in(text);
        // getline drops the '\n', so the kept lines carry no line end and compare directly with
        // other lists built here.
        for (std::string line; std::getline(in, line);)
            if (line.starts_with(start)) out.push_back(line);
        return out;
    }

    // Written reports of the trace file "trace".
    std::size_t writtenReports() const {
        std::istringstream lines(slurp(at("trace")));
        std::size_t n = 0;
        for (std::string line; std::getline(lines, line);)
            n += line.starts_with("W ");
        return n;
    }

    std::string defaults;
};

// Turns the closing tag into "</Current>" so the XML is broken. Each editing command must exit 2
// with one stderr line that names the line of the opening tag and suggests check --normalize,
// print nothing on stdout, and leave the file as it was.
TEST_F(UserFiles, AProfileWithXmlFaultsIsNeverRewrittenAndEveryReaderWarns) {
    std::string faulty = defaults;
    const std::size_t end = faulty.find("</CurrentSettings>");
    faulty.replace(end, std::string("</CurrentSettings>").size(), "</Current>");
    spit(at("f.prf"), faulty);
    const std::size_t faultLine = lineCount(faulty.substr(0, faulty.find("<CurrentSettings>"))) + 1;

    for (const std::string& edit : {"assign " + at("f.prf") + " Esc key:A", "macro " + at("f.prf") + " m A B",
                                    "emulation " + at("f.prf") + " e A B"}) {
        const Outcome run = tovikctl(edit);
        EXPECT_EQ(run.status, 2) << edit;
        EXPECT_EQ(lineCount(run.err), 1u) << run.err;
        EXPECT_THAT(run.err, HasSubstr("line " + std::to_string(faultLine) + ": "));
        EXPECT_THAT(run.err, HasSubstr("tovikctl check " + at("f.prf") + " --normalize OUT"));
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_EQ(slurp(at("f.prf")), faulty) << edit;
    }
    // The same file through -o: the input is not written, and nothing is made from half of it.
    EXPECT_EQ(tovikctl("assign " + at("f.prf") + " Esc key:A -o " + at("out.prf")).status, 2);
    EXPECT_FALSE(fs::exists(at("out.prf")));

    // check's warning lines are the reference: show, diff and a keyboard write must print the same
    // warnings in the same order.
    const auto warnings = linesStarting(tovikctl("check " + at("f.prf")).err, "tovikctl: warning: ");
    ASSERT_FALSE(warnings.empty());
    for (const std::string& reader : {"show " + at("f.prf"), "diff " + at("d.prf") + " " + at("f.prf"),
                                      keyboard() + " write " + at("f.prf")}) {
        const Outcome run = tovikctl(reader);
        EXPECT_EQ(linesStarting(run.err, "tovikctl: warning: "), warnings) << reader;
    }
}

TEST_F(UserFiles, SavesKeepLinksAndRefuseReadOnlyFiles) {
    fs::create_directories(dir / "real");
    fs::copy_file(at("d.prf"), dir / "real" / "p.prf");
    // The link target is relative to the link's own folder, dir.
    fs::create_symlink("real/p.prf", dir / "link.prf");
    // Saving through the link must change the target and leave the link a link.
    ASSERT_EQ(tovikctl("assign " + at("link.prf") + " Esc key:A").status, 0);
    EXPECT_TRUE(fs::is_symlink(dir / "link.prf"));
    EXPECT_NE(slurp(dir / "real" / "p.prf"), defaults);

    // Mode 0444 leaves the file readable but not writable, so every edit must refuse with
    // "read-only" and leave the file unchanged.
    ASSERT_EQ(::chmod(at("d.prf").c_str(), 0444), 0);
    for (const std::string& edit :
         {"assign " + at("d.prf") + " Esc key:A", "macro " + at("d.prf") + " m A"}) {
        const Outcome run = tovikctl(edit);
        EXPECT_EQ(run.status, 2) << edit;
        EXPECT_THAT(run.err, HasSubstr("read-only"));
        EXPECT_EQ(slurp(at("d.prf")), defaults);
    }
}

TEST_F(UserFiles, AssignKeepsTheLineEndsOfTheFile) {
    std::string lf = defaults;
    // std::erase removes every carriage return, giving a file with LF line ends only; none may
    // appear after assign saves it.
    std::erase(lf, '\r');
    spit(at("lf.prf"), lf);
    ASSERT_EQ(tovikctl("assign " + at("lf.prf") + " Esc key:A").status, 0);
    EXPECT_EQ(slurp(at("lf.prf")).find('\r'), std::string::npos);
}

// Each case gives a trace file that the command may not use: one that is also a file of the
// command (also when spelled "./d.prf"), an empty name, or /dev/full. Refusals exit 2 and the
// failed trace write exits 1. d.prf must stay unchanged and n.prf must never be made.
TEST_F(UserFiles, TheTraceNeverReplacesTheCommandsFilesAndItsFailureIsTold) {
    struct Case {
        std::string args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {keyboard() + " --trace " + at("d.prf") + " write " + at("d.prf"), 2, "also a file of the command"},
        {keyboard() + " --trace " + at("./d.prf") + " light-read " + at("d.prf"), 2,
         "also a file of the command"},
        {"--trace " + at("n.prf") + " check " + at("d.prf") + " --normalize " + at("n.prf"), 2,
         "also a file of the command"},
        {keyboard() + " --trace '' write " + at("d.prf"), 2, "--trace needs a file name"},
        {keyboard() + " --trace /dev/full write " + at("d.prf"), 1,
         "cannot write the trace file \"/dev/full\""},
    };
    for (const Case& c : cases) {
        const Outcome run = tovikctl(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.args;
        EXPECT_EQ(slurp(at("d.prf")), defaults) << c.args;
    }
    EXPECT_FALSE(fs::exists(at("n.prf")));
}

TEST_F(UserFiles, OnlyRegularFilesAreReadAndEachRefusalIsOneLine) {
    // Opening a named pipe for reading blocks until a writer appears, which is why these cases go
    // through limited().
    ASSERT_EQ(::mkfifo(at("fifo").c_str(), 0600), 0);
    fs::create_directories(dir / "folder");
    // /dev/zero is a character device that yields bytes without end, so only the file type check
    // can stop a read of it.
    const std::pair<std::string, const char*> cases[] = {
        {"show /dev/zero", "\"/dev/zero\" is not a regular file"},
        {"show " + at("fifo"), "is not a regular file"},
        {"assign " + at("fifo") + " Esc key:A", "is not a regular file"},
        {keyboard() + " flash /dev/zero", "\"/dev/zero\" is not a regular file"},
        {keyboard() + " flash " + at("fifo"), "is not a regular file"},
        {keyboard() + " flash " + at("folder"), "is a folder"},
        {keyboard() + " write " + at("folder"), "is a folder"},
    };
    for (const auto& [args, message] : cases) {
        const Outcome run = limited(args);
        EXPECT_EQ(run.status, 2) << args << "\n" << run.err;
        EXPECT_THAT(run.err, HasSubstr(message)) << args;
        EXPECT_EQ(lineCount(run.err), 1u) << args << "\n" << run.err;
    }
}

TEST_F(UserFiles, NamesWithControlCharactersAreRefusedAndOldFilesStillRead) {
    // The literal is split so the \x01 escape does not take the following b, itself a hex digit,
    // into its value. The shell passes each name as one argument: the x after $(printf '\nx')
    // keeps the newline, since command substitution strips only trailing newlines.
    for (const char* name : {"'a\x01"
                             "b'",
                             "\"line$(printf '\\nx')\"", "\"tab$(printf '\\t')\""}) {
        for (const std::string command : {"macro", "emulation"}) {
            // The name goes in unquoted here because the literals above carry their own shell
            // quoting.
            const Outcome run = tovikctl(command + " " + at("d.prf") + " " + std::string(name) + " A");
            EXPECT_EQ(run.status, 2) << command << " " << name;
            EXPECT_THAT(run.err, HasSubstr("control character"));
            EXPECT_EQ(lineCount(run.err), 1u) << run.err;
            EXPECT_EQ(slurp(at("d.prf")), defaults);
        }
    }
    // exportProfile writes the control character directly, past the command line check, and show
    // must still read the file and print the name as it is.
    AppState old;
    old.buildKeyTables();
    old.resetToDefaults(1);
    old.predefinedMacros.append("old\x01name");
    ASSERT_TRUE(exportProfile(old, at("old.prf")));
    const Outcome shown = tovikctl("show " + at("old.prf"));
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_THAT(shown.out, HasSubstr("old\x01name"));
}

TEST_F(UserFiles, ColoursOutsideAByteAreProblemsThatWriteAlsoTells) {
    std::string text = defaults;
    // Each replaced length is that of the text searched for: 7 for Red="0", 9 for Green="0", 8 for
    // Blue="0" and Mode="1". Green and Blue are searched from area 2 onwards, and Mode from key 1
    // of level 0.
    text.replace(text.find("Red=\"0\""), 7, "Red=\"2147483647\"");
    const std::size_t second = text.find("<AREA ID=\"2\"");
    text.replace(text.find("Green=\"0\"", second), 9, "Green=\"-1\"");
    text.replace(text.find("Blue=\"0\"", second), 8, "Blue=\"256\"");
    const std::size_t key = text.find("<KEY ID=\"1\" Level=\"0\"");
    text.replace(text.find("Mode=\"1\"", key), 8, "Mode=\"99\"");
    spit(at("c.prf"), text);

    // The keyboard takes all of it, cut to what it holds: check warns, as write does, and passes.
    const Outcome check = tovikctl("check " + at("c.prf"));
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_THAT(check.out, HasSubstr("backlight, key 1: Red 2147483647 is outside 0 to 255"));
    EXPECT_THAT(check.out, HasSubstr("backlight, key 2: Green -1 is outside 0 to 255"));
    EXPECT_THAT(check.out, HasSubstr("backlight, key 2: Blue 256 is outside 0 to 255"));
    EXPECT_THAT(check.out, HasSubstr("top layer, key 1: unknown mode 99"));

    const Outcome write = tovikctl(keyboard() + " write " + at("c.prf"));
    EXPECT_EQ(write.status, 0) << write.err;
    EXPECT_THAT(write.err, HasSubstr("warning: " + at("c.prf") + ": top layer, key 1: unknown mode 99"));
    EXPECT_THAT(write.err, Not(HasSubstr("backlight")));
    const Outcome light = tovikctl(keyboard() + " light-write " + at("c.prf"));
    EXPECT_THAT(light.err, HasSubstr("warning: " + at("c.prf") + ": backlight, key 2: Blue 256"));
    EXPECT_THAT(light.err, Not(HasSubstr("unknown mode")));
}

TEST_F(UserFiles, AFirmwareFileCutShortIsRefusedWithItsLineAndNothingSent) {
    const std::string address = ":020000040800F2\n", data = ":0400000001020304F2\n", end = ":00000001FF\n";
    const std::pair<std::string, const char*> cases[] = {
        {address + "\n" + data + end, "h.hex:2: an empty line"},
        {address + data + data, "h.hex:3: the records end here without an end-of-file record"},
        {address + end + data, "h.hex:3: a record after the end-of-file record"},
        {address + data + "\n" + ":04000000010203\n" + end, "h.hex:3: an empty line"},
    };
    for (const auto& [text, message] : cases) {
        spit(at("h.hex"), text);
        // The trace records each report, so writtenReports() of 0 shows that nothing was sent
        // before the refusal.
        const Outcome run = tovikctl(keyboard() + " --trace " + at("trace") + " flash " + at("h.hex"));
        EXPECT_EQ(run.status, 2) << text;
        EXPECT_THAT(run.err, HasSubstr(message)) << run.err;
        EXPECT_EQ(writtenReports(), 0u) << text;
    }
    // Blank lines after the end-of-file record are accepted.
    spit(at("h.hex"), address + data + end + "\n\n");
    EXPECT_EQ(tovikctl(keyboard() + " flash " + at("h.hex")).status, 0) << "line ends after the end record";
}

TEST_F(UserFiles, FailuresNameWhatFailed) {
    // The state file's folder does not exist, so saving fails with status 1. The message names
    // that file and gives no connection advice.
    const Outcome state =
        tovikctl("--virtual-keyboard=state=" + at("no-folder/kb") + " write " + at("d.prf"));
    EXPECT_EQ(state.status, 1);
    EXPECT_THAT(state.err, HasSubstr("could not save its state file: cannot write \"" + at("no-folder/kb")));
    EXPECT_THAT(state.err, Not(HasSubstr("check the keyboard connection")));

    // The default profile goes out in 170 reports: the last one ends the write.
    const Outcome last = tovikctl(keyboard("fail-write-after=169") + " write " + at("d.prf"));
    EXPECT_EQ(last.status, 1);
    EXPECT_THAT(last.err,
                HasSubstr("all 168 keys went out, but the keyboard did not acknowledge the end report"));
    const Outcome middle = tovikctl(keyboard("fail-write-after=20") + " write " + at("d.prf"));
    // A failure partway through reports how far the write got.
    EXPECT_THAT(middle.err, HasSubstr("writing the keys failed after "));
}

TEST_F(UserFiles, MessagesSayWhatWasWrong) {
    std::string bigId = defaults;
    // Replaces the 12 characters of <AREA ID="1" with an id too large for any integer; check still
    // exits 0 but reports the id as outside.
    bigId.replace(bigId.find("<AREA ID=\"1\""), 12, "<AREA ID=\"99999999999999999999\"");
    spit(at("id.prf"), bigId);
    struct Case {
        std::string args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {"macro " + at("d.prf") + " m A -5ms B", 2, "a delay is not pressed or released"},
        {"frobnicate", 2, "unknown command \"frobnicate\""},
        {"", 2, "a command is required"},
        {"chek " + at("d.prf"), 2, "(did you mean \"check\"?)"},
        {"assign " + at("d.prf") + " Del key:A -o " + at("o.prf"), 0, ""},
        {"assign " + at("d.prf") + " = key:A -o " + at("o.prf"), 0, ""},
        {"assign " + at("d.prf") + " Delet key:A", 2, "(did you mean \"Delete\"?)"},
        {"emulation " + at("d.prf") + " '' A", 2, "emulation needs a name"},
        {"check " + at("id.prf"), 0, "AREA ID 99999999999999999999 is outside"},
        {"assign --type 99999999999999 " + at("d.prf") + " Esc default", 2,
         "--type: \"99999999999999\" is not a number it takes"},
        {"assign " + at("d.prf") + " Esc key:A -o ''", 2, "-o needs a file name"},
        {"assign --list extra", 2, "assign --list takes no PROFILE"},
    };
    for (const Case& c : cases) {
        const Outcome run = tovikctl(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        // An empty message checks only the status; otherwise the raw "Could not convert" text must
        // not reach the user.
        if (*c.message) {
            EXPECT_THAT(run.err, HasSubstr(c.message)) << c.args;
            EXPECT_THAT(run.err, Not(HasSubstr("Could not convert"))) << c.args;
        }
    }
    EXPECT_EQ(slurp(at("d.prf")), defaults);

    // The rule's advice is for a real keyboard; "All well" only when the rule is active.
    const Outcome doctor = tovikctl(keyboard() + " doctor");
    EXPECT_EQ(doctor.status, 0) << doctor.out;
    EXPECT_THAT(doctor.out, HasSubstr("The virtual keyboard is used: it needs no udev rule."));
    // The result depends on the host: the real-keyboard advice is required only when no rule is
    // installed in any of these folders.
    bool ruleActive = false;
    for (const char* folder : {"/etc/udev/rules.d", "/usr/lib/udev/rules.d", "/lib/udev/rules.d"})
        ruleActive = ruleActive || fs::exists(fs::path(folder) / "70-tovik.rules");
    if (!ruleActive) {
        EXPECT_THAT(doctor.out, HasSubstr("For a real keyboard:"));
        EXPECT_THAT(doctor.out, Not(HasSubstr("All well")));
    }
}

TEST_F(UserFiles, EveryCommandThatChangesSomethingSaysSoUnlessQuiet) {
    std::ofstream(at("f.hex")) << ":020000040800F2\n:0400000001020304F2\n:00000001FF\n";
    // The order matters: defaults makes t.prf before the edits use it, and read makes r.prf before
    // light-read overwrites it.
    const std::pair<std::string, const char*> cases[] = {
        {"defaults --type 2 " + at("t.prf"), "saved the defaults of keyboard type 2 to "},
        {"check " + at("d.prf") + " --normalize " + at("n.prf"), "saved what was read of "},
        {"assign " + at("t.prf") + " Esc key:A", "Esc"},
        {"macro " + at("t.prf") + " m A", "macro added \"m\""},
        {"emulation " + at("t.prf") + " e A", "emulation added \"e\""},
        {keyboard() + " write " + at("d.prf"), "wrote the keys of "},
        {keyboard() + " light-write " + at("d.prf"), "wrote the backlight of "},
        {keyboard() + " read " + at("r.prf"), "saved what was read from the keyboard to "},
        {keyboard() + " light-read " + at("r.prf"), "saved what was read from the keyboard to "},
        {keyboard() + " flash " + at("f.hex"), "downloaded "},
    };
    for (const auto& [args, message] : cases) {
        const Outcome said = tovikctl(args);
        EXPECT_EQ(said.status, 0) << args << "\n" << said.err;
        EXPECT_THAT(said.out, HasSubstr(message)) << args;
        // Each command runs again with --quiet, starting from what the first run left, and must
        // still succeed with empty stdout.
        const Outcome quiet = tovikctl("--quiet " + args);
        EXPECT_EQ(quiet.status, 0) << args << "\n" << quiet.err;
        EXPECT_EQ(quiet.out, "") << args;
    }
    const std::string full =
        std::string(TOVIKCTL_PATH) + " defaults --type 1 " + at("x.prf") + " >/dev/full 2>/dev/null";
    const int raw = std::system(full.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << "a confirmation that could not be written";
}

} // namespace
