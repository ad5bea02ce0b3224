// show, assign, macro, emulation, diff and write --verify through the built tovikctl.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "TovikctlRun.h"
#include "model/FunctionText.h"
#include "model/Profile.h"

using namespace tovik;
using namespace tovik::test;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// AppState::modes holds each slot's kind as a plain int32_t, so the expected AssignKind is cast to
// int before EXPECT_EQ compares the two.
int kindOf(AssignKind kind) {
    return static_cast<int>(kind);
}

// A type 1 default profile "d.prf" and a copy "p.prf" to edit.
class EditCommands : public TovikctlRun {
protected:
    // Every test starts from two byte-identical profiles: d.prf made by "defaults --type 1" and
    // p.prf copied from it. The ASSERT ends the test before copy_file runs if defaults failed.
    void SetUp() override {
        TovikctlRun::SetUp();
        ASSERT_EQ(tovikctl("defaults --type 1 " + at("d.prf")).status, 0);
        std::filesystem::copy_file(at("d.prf"), at("p.prf"));
    }

    // The status check is a non-fatal EXPECT that prints the arguments and stderr. The outcome is
    // returned either way, so a caller can still inspect its output after a failure.
    Outcome ok(const std::string& args) const {
        Outcome run = tovikctl(args);
        EXPECT_EQ(run.status, 0) << args << "\n" << run.err;
        return run;
    }

    // Key tables are built before importProfile fills the state. A failed import is reported with
    // the file name, but the state is returned whatever the import's result.
    AppState load(const std::string& name) const {
        AppState s;
        s.buildKeyTables();
        EXPECT_TRUE(importProfile(s, at(name))) << name;
        return s;
    }

    // nlohmann::json::parse throws if show prints anything but JSON, which ends the test. With
    // empty options the command simply ends in a trailing space.
    nlohmann::json shown(const std::string& name, const std::string& options = "") const {
        const Outcome run = ok("show " + at(name) + " --json " + options);
        return nlohmann::json::parse(run.out);
    }

    // Splits at '\n' with getline, so a final newline adds no empty element. For example, "a\nb\n"
    // gives {"a", "b"}.
    std::vector<std::string> lines(const std::string& text) const {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
};

// The macro "hello", the emulation "greet" and a "none" on Esc's fn layer are set up first, so
// that the macro:, emulation: and default rows below have something to point to or restore.
TEST_F(EditCommands, EveryKindOfFunctionIsAssignedAndShownInWords) {
    ok("macro " + at("p.prf") + " hello +Ctrl C -Ctrl");
    ok("emulation " + at("p.prf") + " greet H I --interval 50");
    ok("assign " + at("p.prf") + " Esc none --layer fn"); // so that `default` has something to restore

    // keyId is the key number passed to slotIndex, one more than its index in show's JSON arrays.
    // hw 0 means hwCodes is not checked, because the list kinds carry no single code.
    struct Case {
        const char* key;
        const char* layer;
        const char* function;
        int32_t keyId;
        AssignKind kind;
        int32_t hw; // for the single-code kinds
        const char* text;
        const char* argument; // what show gives back as FUNCTION
    };
    // Rows run in order on the same p.prf. "caps lock", "KEY:esc" and "emulation:GREET" show that
    // key names and function names match regardless of case, and "'#18'" picks a key by its
    // number. The two "default" rows expect the type 1 defaults: backlight 100% (135) for Esc on
    // fn, and Right CONTROL (74) for Right Ctrl on top.
    const Case cases[] = {
        {"F1", "top", "key:ESC", 2, AssignKind::Single, 1, "ESC", "key:ESC"},
        {"'caps lock'", "top", "KEY:esc", 47, AssignKind::Single, 1, "ESC", "key:ESC"},
        {"'#18'", "top", "key:Space", 18, AssignKind::Single, 70, "SPACEBAR", "key:SPACEBAR"},
        {"F2", "top", "combo:Ctrl+Shift+C", 3, AssignKind::Combo, 0, "Left CONTROL + Left SHIFT + C",
         "combo:Left CONTROL+Left SHIFT+C"},
        {"F3", "top", "macro:hello", 4, AssignKind::Macro, 0,
         "macro \"hello\": 7 steps, Times Play, 1 time, recorded delays", "macro:hello"},
        {"F4", "top", "emulation:GREET", 5, AssignKind::Emulation, 0,
         "emulation \"greet\": H → I, 50 ms apart", "emulation:greet"},
        {"F5", "fn", "media:mute", 6, AssignKind::Multimedia, 112, "Mute", "media:mute"},
        {"F6", "fn", "mouse:left-double-click", 7, AssignKind::Mouse, 199, "Left Double Click",
         "mouse:left-double-click"},
        {"F7", "fn", "function:keyboard-lock", 8, AssignKind::Function, 151, "Keyboard Lock",
         "function:keyboard-lock"},
        {"F8", "fn", "power:sleep", 9, AssignKind::Power, 76, "Sleep", "power:sleep"},
        {"A", "top", "none", 48, AssignKind::NotSet, 0, "not set", "none"},
        {"Esc", "fn", "default", 1, AssignKind::Function, 135, "100% all bright", "function:backlight-100"},
        {"'Right Ctrl'", "top", "default", 81, AssignKind::Single, 74, "Right CONTROL", "key:Right CONTROL"},
    };
    // Each row is checked three ways: the words assign prints, the mode and code stored in the
    // reloaded file, and show's JSON for that key.
    for (const auto& c : cases) {
        const std::string args =
            "assign " + at("p.prf") + " " + c.key + " " + c.function + " --layer " + c.layer;
        const Outcome run = ok(args);
        // The layer name becomes slotIndex's level: "fn" is 1 and everything else here is 0.
        const int32_t level = std::string(c.layer) == "fn" ? 1 : 0;
        EXPECT_THAT(run.out, HasSubstr(c.text)) << args;

        const AppState p = load("p.prf");
        // For example, F1 on the top layer is slotIndex(2, 0), and F5 on fn is slotIndex(6, 1).
        const int32_t slot = AppState::slotIndex(c.keyId, level);
        EXPECT_EQ(p.modes[slot], kindOf(c.kind)) << args;
        if (c.hw) {
            EXPECT_EQ(p.hwCodes[slot], c.hw) << args;
        }

        // The JSON layer arrays start at 0 while key numbers start at 1. Caps Lock (47) is
        // therefore element 46.
        const auto key = shown("p.prf")["layers"][c.layer][c.keyId - 1];
        EXPECT_EQ(key["key"], c.keyId) << args;
        EXPECT_EQ(key["text"], c.text) << args;
        EXPECT_EQ(key["function"], c.argument) << args;
    }
    // The copies in the slots are the catalogue entries.
    const AppState p = load("p.prf");
    // Keys 4 (F3) and 5 (F4) must hold copies equal to the first macro and the first emulation in
    // the catalogues. Key 3 (F2) holds the combo as three names.
    EXPECT_EQ(p.comboKeys[AppState::slotIndex(4, 0)], p.predefinedMacros.children()[0]);
    EXPECT_EQ(p.comboKeys[AppState::slotIndex(5, 0)], p.predefinedEmus.children()[0]);
    EXPECT_THAT(p.comboKeys[AppState::slotIndex(3, 0)].items(),
                ElementsAre("Left CONTROL", "Left SHIFT", "C"));
}

TEST_F(EditCommands, FnGoesToBothLayersOfTheKey) {
    // One assign of function:fn without --layer reports two lines, one per layer.
    EXPECT_EQ(ok("assign " + at("p.prf") + " 'Caps Lock' function:fn").out,
              "top layer, Caps Lock (47): Fn Key\nFn layer, Caps Lock (47): Fn Key\n");
    // M (68) gets Fn through the fn layer, and Tab (32) gets media:mute on fn only, as a contrast.
    ok("assign " + at("p.prf") + " M function:fn --layer fn");
    ok("assign " + at("p.prf") + " Tab media:mute --layer fn");
    AppState p = load("p.prf");
    // Whichever layer was named, Caps Lock and M must both be Function with code 156 on levels 0
    // and 1.
    for (int32_t key : {47, 68})
        for (int32_t level : {0, 1}) {
            EXPECT_EQ(p.modes[AppState::slotIndex(key, level)], kindOf(AssignKind::Function)) << key;
            EXPECT_EQ(p.hwCodes[AppState::slotIndex(key, level)], 156) << key;
        }
    // Tab's top level keeps its own code 28, because mute went only to the fn level.
    EXPECT_EQ(p.hwCodes[AppState::slotIndex(32, 0)], 28) << "only FN reaches the other layer";

    // As in the editor, another function on one layer leaves the other layer's FN.
    ok("assign " + at("p.prf") + " 'Caps Lock' key:A");
    // After key:A on the top layer, level 0 holds 43 while level 1 keeps Fn's 156.
    p = load("p.prf");
    EXPECT_EQ(p.hwCodes[AppState::slotIndex(47, 0)], 43);
    EXPECT_EQ(p.hwCodes[AppState::slotIndex(47, 1)], 156);
}

TEST_F(EditCommands, MacrosFromTextAreTheStepsTheProgramImports) {
    // steps are the stored step texts; fixed is IsAutoInterval; delay is the interval; cycles
    // comes from --repeat. The rows map --play times, hold and toggle to play modes 0, 1 and 2.
    struct Case {
        std::string args;
        std::vector<std::string> steps;
        bool fixed;
        int32_t delay;
        int32_t playMode;
        int32_t cycles;
    };
    // Traced for m1: "+Ctrl" is a press only, "C" gives a press and a release, and "-Ctrl" a
    // release. "50ms" replaces the default 30 ms gap before A, giving 11 steps. In m3, "~" steps
    // are stored without arrows, and 0 ms and 65535 ms are accepted. In m4, "--" ends the options
    // so "-Shift" is read as a step.
    const std::vector<Case> cases = {
        {"m1 +Ctrl C -Ctrl 50ms A",
         {"Left CONTROL  ↓↓", "[30 ms]", "C  ↓↓", "[30 ms]", "C  ↑↑", "[30 ms]", "Left CONTROL  ↑↑",
          "[50 ms]", "A  ↓↓", "[30 ms]", "A  ↑↑"},
         false,
         30,
         0,
         1},
        // "+" and "-" alone are the plus and minus keys; "++", "-+" press and release them.
        {"m2 --interval 20 --play toggle ++ - -+", {"+  ↓↓", "-  ↓↓", "-  ↑↑", "+  ↑↑"}, true, 20, 2, 1},
        {"m3 --repeat 3 '~Mouse Key Left' 0ms '~mouse key left' '[65535 ms]' 'Mouse Wheel Up'",
         {"Mouse Key Left", "[0 ms]", "Mouse Key Left", "[65535 ms]", "Mouse Wheel Up  ↓↓", "[30 ms]",
          "Mouse Wheel Up  ↑↑"},
         false,
         30,
         0,
         3},
        {"m4 --play hold -- -Shift", {"Left SHIFT  ↑↑"}, false, 30, 1, 1},
    };
    for (const auto& c : cases)
        ok("macro " + at("p.prf") + " " + c.args);

    AppState p = load("p.prf");
    // ASSERT, because the loop below indexes children by position and the four names must be in
    // order.
    ASSERT_THAT(p.predefinedMacros.items(), ElementsAre("m1", "m2", "m3", "m4"));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const ViewList& m = p.predefinedMacros.children()[i];
        EXPECT_THAT(m.items(), ElementsAreArray(cases[i].steps)) << cases[i].args;
        EXPECT_EQ(m.IsAutoInterval, cases[i].fixed) << cases[i].args;
        EXPECT_EQ(m.Delay, cases[i].delay) << cases[i].args;
        EXPECT_EQ(m.PlayMode, cases[i].playMode) << cases[i].args;
        EXPECT_EQ(m.Cycles, cases[i].cycles) << cases[i].args;
    }

    // The text show gives for the steps makes the same macro again.
    const auto macros = shown("p.prf")["macros"];
    ok("macro " + at("p.prf") + " copy " + macros[0]["stepsText"].get<std::string>());
    p = load("p.prf");
    EXPECT_TRUE(ViewList::sameContent(p.predefinedMacros.children()[4], p.predefinedMacros.children()[0]));

    // Replacing keeps the entry's place and names the keys that keep the old copy.
    ok("assign " + at("p.prf") + " F1 macro:m1");
    const Outcome replaced = ok("macro " + at("p.prf") + " m1 X");
    EXPECT_THAT(replaced.out, HasSubstr("macro replaced \"m1\""));
    EXPECT_THAT(replaced.out,
                HasSubstr("keep the old macro until it is assigned to them again: top layer, F1 (2)"));
    p = load("p.prf");
    // The catalogue still has five entries and m1 stays first with the new 3 steps. F1's slot (key
    // 2) keeps the old 11 steps until it is assigned again.
    EXPECT_EQ(p.predefinedMacros.size(), 5u);
    EXPECT_THAT(p.predefinedMacros.children()[0].items(), ElementsAre("X  ↓↓", "[30 ms]", "X  ↑↑"));
    EXPECT_EQ(p.comboKeys[AppState::slotIndex(2, 0)].size(), 11u);
}

// d.prf gets "gone" and x=A; p.prf gets x=B, "new" and "greet". Both put macro x on F2, so F2
// differs only in step 1. p also changes Caps Lock on top and F5 on fn.
TEST_F(EditCommands, DiffTellsEachKindOfDifferenceInWords) {
    ok("macro " + at("d.prf") + " gone G");
    ok("macro " + at("d.prf") + " x A");
    ok("macro " + at("p.prf") + " x B");
    ok("macro " + at("p.prf") + " new A");
    ok("emulation " + at("p.prf") + " greet H I");
    ok("assign " + at("d.prf") + " F2 macro:x");
    ok("assign " + at("p.prf") + " F2 macro:x");
    ok("assign " + at("p.prf") + " 'Caps Lock' key:ESC");
    ok("assign " + at("p.prf") + " F5 media:mute --layer fn");
    AppState p = load("p.prf");
    // The colour is written straight into the state. diff reports area 3 as key F2 (3), and {255,
    // 0, 16} as #ff0010.
    p.areas[3] = {255, 0, 16};
    ASSERT_TRUE(exportProfile(p, at("p.prf")));

    const Outcome run = tovikctl("diff " + at("d.prf") + " " + at("p.prf"));
    // diff exits 1 when the profiles differ; below, it exits 0 for equal profiles and 2 for an
    // unreadable file.
    EXPECT_EQ(run.status, 1) << run.err;
    // Expected order: key slots (top, then fn), then macros (only in the first file, changed, only
    // in the second), then emulations, then backlight.
    EXPECT_THAT(
        lines(run.out),
        ElementsAre("top layer, F2 (3): macro \"x\": 3 steps, Times Play, 1 time, recorded delays → macro "
                    "\"x\": 3 steps, Times Play, 1 time, recorded delays (step 1: \"A  ↓↓\" → \"B  ↓↓\")",
                    "top layer, Caps Lock (47): CAPS LOCK → ESC", "Fn layer, F5 (6): Previous Track → Mute",
                    "macro \"gone\": only in " + at("d.prf"),
                    "macro \"x\": 3 steps, Times Play, 1 time, recorded delays → 3 steps, Times Play, 1 "
                    "time, recorded delays (step 1: \"A  ↓↓\" → \"B  ↓↓\")",
                    "macro \"new\": only in " + at("p.prf"), "emulation \"greet\": only in " + at("p.prf"),
                    "backlight, F2 (3): #000000 → #ff0010"));

    // View fields, and an interval a macro with recorded delays does not use, are no difference.
    AppState d = load("d.prf");
    // Only fields diff ignores are changed: the catalogue's CursorPos, and SizeOfView and Delay of
    // F2's macro x. x uses recorded delays, so its Delay is never used.
    d.predefinedMacros.CursorPos = 0;
    d.comboKeys[AppState::slotIndex(3, 0)].SizeOfView = 99;
    d.comboKeys[AppState::slotIndex(3, 0)].Delay = 99;
    ASSERT_TRUE(exportProfile(d, at("d2.prf")));
    const Outcome same = tovikctl("diff " + at("d.prf") + " " + at("d2.prf"));
    EXPECT_EQ(same.status, 0) << same.out;
    EXPECT_EQ(same.out, "");
    EXPECT_EQ(tovikctl("diff " + at("d.prf") + " " + at("missing.prf")).status, 2);
}

TEST_F(EditCommands, WriteVerifyReadsTheKeysBack) {
    ok("macro " + at("p.prf") + " hello H I");
    ok("assign " + at("p.prf") + " F1 macro:hello");
    ok("emulation " + at("p.prf") + " greet A B --interval 70");
    ok("assign " + at("p.prf") + " F2 emulation:greet --layer fn");
    ok("assign " + at("p.prf") + " F3 combo:Ctrl+C");

    // --trace records the exchange with the keyboard in a file. The test treats a line starting
    // with "R " in that trace as the read-back.
    const Outcome pass =
        tovikctl(keyboard() + " --trace " + at("trace") + " write " + at("p.prf") + " --verify");
    EXPECT_EQ(pass.status, 0) << pass.err;
    // 168 is 84 keys times two layers; show lists 84 keys per layer.
    EXPECT_THAT(pass.out, HasSubstr("Verified: the keyboard holds all 168 keys as written."));
    EXPECT_THAT(slurp(at("trace")), HasSubstr("\nR ")) << "the keys were read back";

    // Records outside the format in the answer are dropped; the keys are still all there.
    const Outcome dropped = tovikctl(keyboard("bad-records=1") + " write " + at("p.prf") + " --verify");
    EXPECT_EQ(dropped.status, 0) << dropped.err;

    // A repeat count the record cannot hold comes back as its low byte.
    AppState p = load("p.prf");
    // A repeat count of 300 on F1's macro makes the export warn. The keyboard returns the low
    // byte, 300 - 256 = 44, so verify reports the difference and exits 1.
    p.comboKeys[AppState::slotIndex(2, 0)].Cycles = 300;
    ASSERT_TRUE(exportProfile(p, at("big.prf")));
    const Outcome differs = tovikctl(keyboard("bad-records=1") + " write " + at("big.prf") + " --verify");
    EXPECT_EQ(differs.status, 1);
    EXPECT_EQ(differs.err,
              "tovikctl: warning: " + at("big.prf") +
                  ": top layer, key 2: macro repeat count 300 is outside 1 to 255\n"
                  "tovikctl: verify: top layer, F1 (2): the keyboard holds \"macro: 7 steps, Times Play, "
                  "44 times, recorded delays\" instead of \"macro: 7 steps, Times Play, 300 times, recorded "
                  "delays\"\n");

    // With no-reply-after=175 the read-back is cut short, so verify fails with status 1.
    const Outcome silent = tovikctl(keyboard("no-reply-after=175") + " write " + at("p.prf") + " --verify");
    EXPECT_EQ(silent.status, 1);
    EXPECT_THAT(silent.err, HasSubstr("verify: reading the keys back failed"));
}

TEST_F(EditCommands, RefusalsAreOneLineAndLeaveTheProfileAsItWas) {
    ok("macro " + at("p.prf") + " hello A");
    ok("macro " + at("p.prf") + " empty A");
    AppState p = load("p.prf");
    // The second entry, "empty", is replaced by an empty list so assign has an empty catalogue
    // macro to refuse.
    p.predefinedMacros.setChild(1, ViewList());
    ASSERT_TRUE(exportProfile(p, at("p.prf")));
    // not.prf is well-formed XML but has another root element.
    std::ofstream(at("not.prf")) << "<Other/>";
    // The snapshot is taken after the export, so every case is compared with exactly this content.
    const std::string before = slurp(at("p.prf"));
    const std::string file = at("p.prf");

    struct Case {
        std::string args;
        std::string message;
    };
    // Rows cover key and function names (with suggestions), combo syntax, missing catalogue
    // entries, option ranges and choices, an unwritable output path, macro step rules and
    // emulation limits.
    const std::vector<Case> cases = {
        {"assign " + file + " 'Cap Lock' key:ESC", "unknown key \"Cap Lock\" (did you mean \"Caps Lock\"?)"},
        {"assign " + file + " Shift key:A",
         "key \"Shift\" is two keys: write \"Left Shift\" or \"Right Shift\""},
        {"assign " + file + " '#85' key:A", "key number #85 is outside 1 to 84"},
        {"assign " + file + " F1 media:mutee",
         "unknown function \"media:mutee\" (did you mean \"media:mute\"?)"},
        {"assign " + file + " F1 medai:mute", "unknown kind of function \"medai\" (did you mean \"media\"?)"},
        {"assign " + file + " F1 mute", "unknown function \"mute\" (did you mean \"media:mute\"?)"},
        {"assign " + file + " F1 capslock", "(did you mean \"key:CAPS LOCK\"?)"},
        {"assign " + file + " F1 key:Mute",
         "\"Mute\" is not a key but a function of the editor's pages: assign "
         "it as media:mute"},
        {"assign " + file + " F1 key:Ctrll", "unknown key name \"Ctrll\" (did you mean \"Ctrl\"?)"},
        {"assign " + file + " F1 combo:A+B+C+D+E+F+G", "more than 6 keys"},
        {"assign " + file + " F1 combo:A+", "ends with '+'"},
        {"assign " + file + " F1 combo:A+Hyper", "unknown key name \"Hyper\""},
        {"assign " + file + " F1 combo:A++Hyper", "has an empty key between '+'"},
        {"assign " + file + " F1 macro:hallo",
         "the profile has no macro \"hallo\" (did you mean \"hello\"?)"},
        {"assign " + file + " F1 macro:empty", "macro \"empty\" is empty"},
        {"assign " + file + " F1 emulation:x", "the profile has no emulation \"x\""},
        {"assign " + file + " F1", "assign needs PROFILE KEY FUNCTION"},
        {"assign " + file + " F1 key:A --layer middle", "middle not in {top,fn}"},
        {"assign " + file + " F1 default --type 9", "--type 9 is outside 1 to 5"},
        {"assign " + file + " F1 key:A -o " + at("no/such/folder/out.prf"), "cannot save the profile"},
        {"assign " + at("not.prf") + " F1 key:A", "is not a Tovik profile"},
        {"macro " + file + " m 30ms A", "step 1 \"30ms\": a macro cannot start with a delay"},
        {"macro " + file + " m A 30ms", "step 2 \"30ms\": a macro cannot end with a delay"},
        {"macro " + file + " m A 30ms 20ms B", "step 3 \"20ms\": two delays in a row"},
        {"macro " + file + " m A 65536ms B", "step 2 \"65536ms\": a delay is 0 to 65535 ms"},
        {"macro " + file + " m --interval 20 A 30ms", "a macro with --interval has no delay steps"},
        {"macro " + file + " m --play hold --repeat 3 A", "--repeat counts only with --play times"},
        {"macro " + file + " m --repeat 256 A", "--repeat 256 is outside 1 to 255"},
        {"macro " + file + " m --interval 60001 A", "--interval 60001 is outside 0 to 60000 ms"},
        {"macro " + file + " m --play twice A", "twice not in {times,hold,toggle}"},
        {"macro " + file + " m -Ctrll",
         "step 1 \"-Ctrll\": unknown key name \"Ctrll\" (did you mean \"Ctrl\"?)"},
        {"macro " + file + " '' A", "a macro needs a name that is not empty"},
        {"emulation " + file + " e A B C D E F G", "an emulation types 1 to 6 keys, not 7"},
        {"emulation " + file + " e --interval 6001 A", "--interval 6001 is outside 0 to 6000 ms"},
        {"emulation " + file + " e '~A'", "unknown key name \"~A\""},
        {"show " + file + " --layer x", "x not in {top,fn,both}"},
        {"show " + at("not.prf"), "is not a Tovik profile"},
    };
    // Every refusal exits 2, writes exactly one newline-terminated line to stderr and nothing to
    // stdout, and leaves p.prf byte for byte as it was.
    for (const auto& c : cases) {
        const Outcome run = tovikctl(c.args);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_THAT(run.err, HasSubstr(c.message)) << c.args;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.args << "\n" << run.err;
        EXPECT_EQ(run.out, "") << c.args;
        EXPECT_EQ(slurp(at("p.prf")), before) << c.args;
    }
}

TEST_F(EditCommands, ShowPrintsALayerTableAndTheCatalogues) {
    ok("macro " + at("p.prf") + " hello --interval 20 H I");
    ok("assign " + at("p.prf") + " F1 combo:Ctrl+C");
    const Outcome both = ok("show " + at("p.prf"));
    const auto text = lines(both.out);
    // Without --layer, show prints both layers, with the top table first. Each row gives the
    // number right-aligned, the name, the colour, the kind and the text.
    EXPECT_EQ(text[0], "Top layer");
    EXPECT_THAT(text, testing::Contains("  47  Caps Lock    #000000  key        CAPS LOCK"));
    EXPECT_THAT(text, testing::Contains("   2  F1           #000000  combo      Left CONTROL + C"));
    EXPECT_THAT(text, testing::Contains("   6  F5           #000000  media      Previous Track"));
    // A macro made with --interval is shown as "every 20 ms", and its steps in the +/- form macro
    // accepts. The empty combo catalogue prints "(none)".
    EXPECT_THAT(text, testing::Contains("  hello: 4 steps, Times Play, 1 time, every 20 ms"));
    EXPECT_THAT(text, testing::Contains("    steps: +H -H +I -I"));
    EXPECT_THAT(both.out, HasSubstr("\nCombinations\n  (none)\n"));

    const Outcome fn = ok("show " + at("p.prf") + " --layer fn");
    EXPECT_THAT(fn.out, Not(HasSubstr("Top layer")));
    EXPECT_THAT(fn.out, HasSubstr("Fn layer"));
    // --layer top limits the JSON to the "top" layer with its 84 keys.
    const auto json = shown("p.prf", "--layer top");
    EXPECT_TRUE(json["layers"].contains("top"));
    EXPECT_FALSE(json["layers"].contains("fn"));
    EXPECT_EQ(json["layers"]["top"].size(), 84u);
    EXPECT_EQ(json["macros"][0]["interval"], 20);
    EXPECT_EQ(json["macros"][0]["play"], "times");
}

TEST_F(EditCommands, BashCompletionComesFromTheCommandDefinitions) {
    const Outcome script = ok("completion");
    std::ofstream(at("completion.bash")) << script.out;
    // Each call writes a script that sources the completion script, sets COMP_WORDS and COMP_CWORD
    // (the index of the word being completed), calls _tovikctl and echoes COMPREPLY. The reply
    // ends in echo's newline.
    const auto complete = [&](const std::string& words, int current) {
        std::ofstream(at("run.sh")) << "source " << at("completion.bash") << "\nCOMP_WORDS=(" << words
                                    << ")\nCOMP_CWORD=" << current
                                    << "\n_tovikctl\necho \"${COMPREPLY[*]}\"\n";
        // The script asks tovikctl for the words, as found on the PATH.
        const std::string command = "PATH='" + std::filesystem::path(TOVIKCTL_PATH).parent_path().string() +
                                    "':\"$PATH\" bash " + at("run.sh") + " >" + at("reply") + " 2>&1";
        // tovikctl's folder is put first on PATH, so the script finds the built program.
        EXPECT_EQ(std::system(command.c_str()), 0);
        return slurp(at("reply"));
    };
    // "sh" at index 1 completes to the command "show". The empty word at index 4 lists --layer's
    // choices. Index 4 in the last call skips the global option and its value.
    EXPECT_EQ(complete("tovikctl sh", 1), "show\n");
    EXPECT_EQ(complete("tovikctl show p.prf --layer ''", 4), "top fn both\n");
    EXPECT_EQ(complete("tovikctl macro --p", 2), "--play\n");
    EXPECT_EQ(complete("tovikctl --virtual-keyboard x write --ver", 4), "--verify\n");
}

TEST_F(EditCommands, NewCommandsHaveHelp) {
    // Each of these commands must answer --help with a usage text naming itself.
    for (const char* command : {"show", "assign", "macro", "emulation", "diff", "completion"}) {
        const Outcome run = ok(std::string(command) + " --help");
        EXPECT_THAT(run.out, HasSubstr("Usage: tovikctl " + std::string(command))) << command;
    }
    EXPECT_THAT(ok("assign --list").out, HasSubstr("media:mute"));
    EXPECT_THAT(ok("--version").out, HasSubstr("tovikctl "));
}

} // namespace

TEST_F(EditCommands, AMacroChosenByNameIsStoredAndToldByThatName) {
    ok("macro " + at("p.prf") + " one A");
    ok("macro " + at("p.prf") + " two A");
    // "one" and "two" hold the same steps, so only the name chosen tells them apart.
    EXPECT_THAT(ok("assign " + at("p.prf") + " F1 macro:two").out, HasSubstr("\"two\""));
    AppState p = load("p.prf");
    const ViewList& steps = p.comboKeys[AppState::slotIndex(2, 0)];
    // catalogueNameOf names the entry the key's list belongs to, and show uses the same name both
    // in JSON and in text.
    EXPECT_EQ(catalogueNameOf(p.predefinedMacros, steps), "two");
    EXPECT_EQ(shown("p.prf")["layers"]["top"][1]["function"], "macro:two");
    EXPECT_THAT(ok("show " + at("p.prf") + " F1").out, HasSubstr("\"two\""));

    // Choosing "one" again for another key names both keys "one": one entry is chosen at a time.
    ok("assign " + at("p.prf") + " F2 macro:one");
    // F1's slot is unchanged, yet its name follows the last choice, since both entries hold equal
    // steps.
    EXPECT_THAT(ok("show " + at("p.prf") + " F1").out, HasSubstr("\"one\""));
}

// check and write judge a profile by the same rules and say it in the same words: what the keyboard
// cannot hold stops both; what the editor would not have made is a warning of both.
TEST_F(EditCommands, CheckAndWriteGiveTheSameVerdictInTheSameWords) {
    // Builds a list of n copies of one name.
    const auto keys = [](std::size_t n, const char* key) {
        ViewList list;
        for (std::size_t i = 0; i < n; ++i)
            list.append(key);
        return list;
    };
    // 400 presses, each followed by a 5 ms delay, make 800 steps, one more than the 799 in the
    // expected warning. The list is built in memory, so it ends with a delay, which the macro
    // command would refuse.
    ViewList longMacro;
    for (int i = 0; i < 400; ++i) {
        longMacro.append("A  ↓↓");
        longMacro.append("[5 ms]");
    }
    ViewList oddPlay = keys(1, "A  ↓↓");
    // Play mode 3 lies outside the 0 to 2 the keyboard knows.
    oddPlay.PlayMode = 3;
    // refused means check and write must both exit 2. An empty line means no finding. 7 items only
    // warn, while 59 items exceed the keyboard's 58 codes.
    const struct {
        const char* what;
        AssignKind kind;
        ViewList list;
        bool refused;
        const char* line; // "": no finding
    } cases[] = {
        {"a combination of 6", AssignKind::Combo, keys(6, "A"), false, ""},
        {"a combination of 7", AssignKind::Combo, keys(7, "A"), false,
         "top layer, key 5: the combination has 7 keys; the editor allows at most 6 keys"},
        {"a combination of 59", AssignKind::Combo, keys(59, "A"), true,
         "top layer, key 5: the combination has 59 codes; the keyboard cannot hold more than 58 codes"},
        {"an emulation of 7", AssignKind::Emulation, keys(7, "B"), false,
         "top layer, key 5: the emulation has 7 keys; the editor allows at most 6 keys"},
        {"a macro of 800", AssignKind::Macro, longMacro, false,
         "top layer, key 5: the macro with recorded delays has 800 steps; the editor allows at most 799 "
         "steps"},
        {"play mode 3", AssignKind::Macro, oddPlay, true,
         "top layer, key 5: the macro play mode 3 is unknown; the keyboard knows the play modes 0 to 2"},
        {"a key name that is none", AssignKind::Combo, keys(1, "Hyper"), false,
         "top layer, key 5: item 1 \"Hyper\" is no key name and would be sent as 0"},
    };
    // Each case starts from d.prf, puts its list and kind on key 5 of the top layer, and exports
    // to c.prf before running check and write.
    for (const auto& c : cases) {
        AppState p = load("d.prf");
        const int32_t slot = AppState::slotIndex(5, 0);
        p.modes[slot] = static_cast<int32_t>(c.kind);
        p.comboKeys[slot] = c.list;
        ASSERT_TRUE(exportProfile(p, at("c.prf")));
        const Outcome check = tovikctl("check " + at("c.prf"));
        const Outcome write = tovikctl(keyboard() + " write " + at("c.prf"));
        EXPECT_EQ(check.status, c.refused ? 2 : 0) << c.what << "\n" << check.err;
        EXPECT_EQ(write.status, check.status) << c.what << "\n" << write.err;
        // No finding: check prints nothing and write says nothing about key 5.
        if (*c.line == '\0') {
            EXPECT_EQ(check.out, "") << c.what;
            EXPECT_THAT(write.err, Not(HasSubstr("key 5"))) << c.what;
        } else if (c.refused) {
            EXPECT_THAT(check.out, HasSubstr(std::string(c.line) + "\n")) << c.what;
            EXPECT_THAT(write.err, HasSubstr(std::string(c.line) + "; nothing was sent")) << c.what;
            EXPECT_THAT(check.out, Not(HasSubstr("the editor allows"))) << "told once: " << c.what;
        } else {
            // A warning: check prints it after "warning: ", and write puts the file's path in
            // front of it.
            EXPECT_THAT(check.out, HasSubstr("warning: " + std::string(c.line) + "\n")) << c.what;
            EXPECT_THAT(write.err, HasSubstr("warning: " + at("c.prf") + ": " + c.line + "\n")) << c.what;
        }
    }
}

TEST_F(EditCommands, ShowIntoAFullDiskFails) {
    // /dev/full makes every write to stdout fail. Each form of show must exit 1 and print an error
    // starting "tovikctl: ".
    for (const char* options : {"", " --json", " F1", " F1 --json"}) {
        const std::string command =
            std::string(TOVIKCTL_PATH) + " show " + at("p.prf") + options + " >/dev/full 2>" + at("err");
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, so WIFEXITED and WEXITSTATUS are needed to read the
        // exit code.
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1) << options;
        EXPECT_THAT(slurp(at("err")), HasSubstr("tovikctl: ")) << options;
    }
}
