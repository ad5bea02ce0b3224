// light, catalogue, show KEY and the shell completion through the built tovikctl.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "TovikctlRun.h"
#include "model/Profile.h"

using namespace tovik;
using namespace tovik::test;
using ::testing::HasSubstr;
using ::testing::IsSupersetOf;
using ::testing::Not;

namespace {

// A type 1 default profile "p.prf" with a macro M1 on F1 (top) and F2 (Fn), an emulation and a
// combination.
class ProfileCommands : public TovikctlRun {
protected:
    void SetUp() override {
        TovikctlRun::SetUp();
        ok("defaults --type 1 " + at("p.prf"));
        ok("macro " + at("p.prf") + " M1 +Shift H -Shift 50ms I");
        // A second macro with a 20 ms interval between steps and toggle play, assigned to F3
        // below.
        ok("macro " + at("p.prf") + " auto --interval 20 --play toggle A B");
        ok("emulation " + at("p.prf") + " greet H I");
        ok("assign " + at("p.prf") + " F1 macro:M1");
        ok("assign " + at("p.prf") + " F2 macro:M1 --layer fn");
        ok("assign " + at("p.prf") + " F3 macro:auto");
    }

    // Expects exit status 0 and returns the run, so callers can check its standard output.
    Outcome ok(const std::string& args) const {
        Outcome run = tovikctl(args);
        EXPECT_EQ(run.status, 0) << args << "\n" << run.err;
        return run;
    }

    // Refused: exit 2, one line on standard error, the profile byte for byte as it was.
    void refused(const std::string& args, const std::string& why) const {
        // Snapshot before the run, so a refused command is shown to have left the file byte for
        // byte unchanged.
        const std::string before = slurp(at("p.prf"));
        const Outcome run = tovikctl(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_THAT(run.err, HasSubstr(why)) << args;
        // Exactly one newline means the refusal is a single line on standard error.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << args << "\n" << run.err;
        EXPECT_EQ(slurp(at("p.prf")), before) << args;
    }

    // Reads a profile into a fresh state with built key tables. A failed import is reported but
    // does not stop the test.
    AppState load(const std::string& name) const {
        AppState s;
        s.buildKeyTables();
        EXPECT_TRUE(importProfile(s, at(name))) << name;
        return s;
    }
};

// Keys can be given by name, by a comma list with quoted numbers ('#47'), by row or as "all". A
// colour can be '#rrggbb', r,g,b or a name in any case. The expected lit counts are 16 for row 1,
// 10 for row 6 and 84 for all.
TEST_F(ProfileCommands, LightGivesKeysTheirColour) {
    struct Case {
        const char* keys;
        const char* colour;
        std::vector<int32_t> coloured; // some of them
        BacklightArea expected;
        int lit; // how many keys have a colour afterwards
    };
    const Case cases[] = {
        {"F1", "'#ff8000'", {2}, {255, 128, 0}, 1},
        {"F1,esc,'#47'", "10,20,30", {1, 2, 47}, {10, 20, 30}, 3},
        {"row:1", "Orange", {1, 2, 9, 16}, {255, 128, 0}, 16},
        {"row:6", "blue", {75, 78, 84}, {0, 0, 255}, 10},
        {"all", "white", {1, 42, 84}, {255, 255, 255}, 84},
    };
    for (const auto& c : cases) {
        // Clearing every key first makes lit count only this case's keys.
        ok("light " + at("p.prf") + " all off");
        ok("light " + at("p.prf") + " " + c.keys + " " + c.colour);
        const AppState s = load("p.prf");
        for (const int32_t key : c.coloured)
            EXPECT_EQ(s.areas[static_cast<std::size_t>(key)], c.expected) << c.keys << " key " << key;
        int32_t lit = 0;
        // areas is indexed by key number, from 1 to kKeyCount. A key counts as lit when its area
        // differs from a default BacklightArea.
        for (int32_t key = 1; key <= kKeyCount; ++key)
            lit += s.areas[static_cast<std::size_t>(key)] != BacklightArea{};
        EXPECT_EQ(lit, c.lit) << c.keys;
    }
}

TEST_F(ProfileCommands, LightToAnotherFileLeavesTheProfile) {
    const std::string before = slurp(at("p.prf"));
    // With -o the result goes to out.prf, and the source profile must not change.
    ok("light " + at("p.prf") + " F1 '#ff8000' -o " + at("out.prf"));
    EXPECT_EQ(slurp(at("p.prf")), before);
    EXPECT_EQ(load("out.prf").areas[2], (BacklightArea{255, 128, 0}));
}

// Each text below is refused through refused(). A misspelt colour name gets a suggestion.
TEST_F(ProfileCommands, LightRefusesWhatItCannotUse) {
    const std::pair<std::string, std::string> cases[] = {
        {"F1 '#ff80'", "not #rrggbb"},    {"F1 '#gg8000'", "not #rrggbb"},
        {"F1 1,2", "not r,g,b"},          {"F1 1,2,256", "not r,g,b"},
        {"F1 -1,2,3", "not r,g,b"},       {"F1 oragne", "did you mean \"orange\""},
        {"Fx red", "unknown key \"Fx\""}, {"F1,,F2 red", "empty name"},
        {"row:7 red", "no row \"7\""},    {"row:0 red", "no row \"0\""},
    };
    for (const auto& [args, why] : cases)
        refused("light " + at("p.prf") + " " + args, why);
    // A profile that does not exist is refused with status 2 and is not created.
    const Outcome missing = tovikctl("light " + at("none.prf") + " F1 red");
    EXPECT_EQ(missing.status, 2);
    EXPECT_FALSE(std::filesystem::exists(at("none.prf")));
}

TEST_F(ProfileCommands, ShowPrintsEachKeysColour) {
    // The JSON layer arrays start at 0, so [1] is key 2, F1, and [0] is key 1. The colour is the
    // key's, so the Fn layer reports it too.
    ok("light " + at("p.prf") + " F1 '#ff8000'");
    const Outcome table = ok("show " + at("p.prf") + " --layer top");
    EXPECT_THAT(table.out, HasSubstr("Colour"));
    EXPECT_THAT(table.out, HasSubstr("   2  F1           #ff8000  macro"));
    const auto json = nlohmann::json::parse(ok("show " + at("p.prf") + " --json").out);
    EXPECT_EQ(json["layers"]["top"][1]["colour"], "#ff8000");
    EXPECT_EQ(json["layers"]["fn"][1]["colour"], "#ff8000");
    EXPECT_EQ(json["layers"]["top"][0]["colour"], "#000000");
}

TEST_F(ProfileCommands, ShowKeyGivesBothLayersWithTheWholeContent) {
    ok("light " + at("p.prf") + " F1 '#ff8000'");
    // show KEY prints the key header, then each layer in turn: a summary line, the function text,
    // play, interval and numbered steps.
    const Outcome f1 = ok("show " + at("p.prf") + " f1");
    EXPECT_THAT(f1.out, HasSubstr("F1 (2), colour #ff8000 (255, 128, 0) orange\n"
                                  "Top layer: macro \"M1\": 11 steps, Times Play, 1 time, recorded delays\n"
                                  "    function: macro:M1\n"
                                  "    play: times, 1 time\n"
                                  "    interval: recorded delays\n"
                                  "    steps:\n"
                                  "        1  Left SHIFT  ↓↓\n"
                                  "        2  [30 ms]\n"));
    // Step 8 is the explicit 50 ms delay written after "-Shift", followed by the press of I.
    EXPECT_THAT(f1.out, HasSubstr("        8  [50 ms]\n        9  I  ↓↓\n"));
    EXPECT_THAT(f1.out, HasSubstr("Fn layer: My Computer\n    function: media:my-computer\n"));
    // With an automatic interval, each step lists the gap that follows it instead of a separate
    // delay step.
    EXPECT_THAT(ok("show " + at("p.prf") + " F3").out,
                HasSubstr("    play: toggle\n    interval: 20 ms between steps\n    steps:\n"
                          "        1  A  ↓↓ (then 20 ms)\n"));
    // F2 is key 3. It has no colour set, so its rgb is all zeros. Its Fn layer holds M1 and its
    // top layer keeps its own key.
    const auto json = nlohmann::json::parse(ok("show " + at("p.prf") + " F2 --json").out);
    EXPECT_EQ(json["key"], 3);
    EXPECT_EQ(json["rgb"], nlohmann::json::array({0, 0, 0}));
    EXPECT_EQ(json["layers"]["fn"]["function"], "macro:M1");
    EXPECT_EQ(json["layers"]["fn"]["steps"].size(), 11u);
    EXPECT_EQ(json["layers"]["top"]["function"], "key:F2");

    // A name outside the key table is refused with status 2.
    const Outcome unknown = tovikctl("show " + at("p.prf") + " F13");
    EXPECT_EQ(unknown.status, 2);
    EXPECT_THAT(unknown.err, HasSubstr("unknown key \"F13\""));
}

TEST_F(ProfileCommands, RenameAndDeleteLeaveTheKeysFunctions) {
    const AppState before = load("p.prf");
    // Renaming reports every slot that holds the macro, layer by layer.
    const Outcome renamed = ok("catalogue " + at("p.prf") + " rename macro M1 Fire");
    EXPECT_EQ(renamed.out, "macro \"M1\" renamed \"Fire\"\nHeld by: top layer, F1 (2); Fn layer, F2 (3)\n");
    EXPECT_THAT(ok("show " + at("p.prf") + " F1").out, HasSubstr("Top layer: macro \"Fire\": 11 steps"));
    EXPECT_THAT(ok("catalogue " + at("p.prf") + " list macro").out,
                HasSubstr("  \"Fire\": 11 steps, Times Play, 1 time, recorded delays\n"
                          "    held by: top layer, F1 (2); Fn layer, F2 (3)\n"));

    // Deleting by "fire" finds "Fire", so the catalogue name matches in any letter case. Only the
    // catalogue entry goes; the slots keep their own copy.
    const Outcome deleted = ok("catalogue " + at("p.prf") + " delete macro fire");
    EXPECT_EQ(deleted.out,
              "macro \"Fire\" deleted\n"
              "These keys keep their copy and do as before: top layer, F1 (2); Fn layer, F2 (3)\n");
    // Modes, codes and lists of every slot must match the state before the rename and delete.
    const AppState after = load("p.prf");
    EXPECT_EQ(after.modes, before.modes);
    EXPECT_EQ(after.hwCodes, before.hwCodes);
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        EXPECT_TRUE(ViewList::sameContent(after.comboKeys[slot], before.comboKeys[slot])) << slot;
    // Only the entries that were not deleted stay in the catalogues.
    EXPECT_EQ(after.predefinedMacros.items(), (std::vector<std::string>{"auto"}));
    EXPECT_EQ(after.predefinedEmus.items(), (std::vector<std::string>{"greet"}));
}

// Each case must be refused with the given line, leaving p.prf unchanged. "rename macro M1" with
// no new name is treated as an empty name.
TEST_F(ProfileCommands, CatalogueRefusesWhatItCannotDo) {
    const std::pair<std::string, std::string> cases[] = {
        {"rename macro M2 Fire", "no macro \"M2\" (did you mean \"M1\"?)"},
        {"rename macro M1 auto", "already has a macro \"auto\""},
        {"rename macro M1 ''", "the new name is empty"},
        {"rename macro M1", "the new name is empty"},
        {"rename combo M1 X", "no combo \"M1\""},
        {"delete macros", "usage: tovikctl catalogue PROFILE delete KIND NAME"},
        {"delete macro M1 extra", "usage: tovikctl catalogue PROFILE delete KIND NAME"},
        {"delete keys M1", "unknown catalogue \"keys\""},
        {"list macro M1", "usage: tovikctl catalogue PROFILE list [KIND]"},
    };
    for (const auto& [args, why] : cases)
        refused("catalogue " + at("p.prf") + " " + args, why);
}

// The bash completion function, driven as bash drives it, with tovikctl on the PATH.
class Completion : public ProfileCommands {
protected:
    // Writes a bash script that sources the completion script, sets COMP_WORDS and COMP_CWORD as
    // bash would, calls _tovikctl and prints COMPREPLY one per line. It runs inside dir, so p.prf
    // completes as a file name. Blank lines are dropped. "|| exit 9" makes a failed source show as
    // a non-zero status.
    std::vector<std::string> offers(const std::string& words, int current) const {
        const std::string bin = std::filesystem::path(TOVIKCTL_PATH).parent_path().string();
        const std::string script = "source <(tovikctl completion bash) || exit 9\n"
                                   "COMP_WORDS=(" +
                                   words +
                                   ")\n"
                                   "COMP_CWORD=" +
                                   std::to_string(current) +
                                   "\n"
                                   "_tovikctl\n"
                                   "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
        std::ofstream(at("drive.sh")) << script;
        const std::string command = "cd " + dir.string() + " && PATH='" + bin + "':\"$PATH\" bash " +
                                    at("drive.sh") + " >" + at("offers") + " 2>" + at("err");
        EXPECT_EQ(std::system(command.c_str()), 0) << slurp(at("err"));
        std::vector<std::string> lines;
        std::istringstream in(slurp(at("offers")));
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) lines.push_back(line);
        return lines;
    }
};

TEST_F(Completion, OffersKeyNamesQuotedAndTheFunctionsOfThePage) {
    // Key names that contain spaces are offered with the spaces backslash-escaped, and a quoted
    // prefix ('Page') still matches.
    EXPECT_EQ(offers("tovikctl assign p.prf Ca", 3), (std::vector<std::string>{"Caps\\ Lock"}));
    EXPECT_EQ(offers("tovikctl show p.prf 'Page'", 3),
              (std::vector<std::string>{"Page\\ Up", "Page\\ Down"}));
    // bash splits "media:" at the colon and replaces only what follows it.
    const auto media = offers("tovikctl assign p.prf F1 media :", 5);
    EXPECT_THAT(media, IsSupersetOf({"mute", "play-pause", "volume-up", "next-track"}));
    EXPECT_THAT(media, Not(::testing::Contains(::testing::HasSubstr(":"))));
    // With "mu" after the colon word, only "mute" is offered.
    EXPECT_EQ(offers("tovikctl assign p.prf F1 media : mu", 6), (std::vector<std::string>{"mute"}));
    // The macros and emulations of the profile being edited.
    EXPECT_EQ(offers("tovikctl assign p.prf F1 macro :", 5), (std::vector<std::string>{"M1", "auto"}));
    // An option before the command shifts the word index to 6. The profile's emulations are still
    // found.
    EXPECT_EQ(offers("tovikctl --virtual-keyboard assign p.prf F1 emulation :", 6),
              (std::vector<std::string>{"greet"}));
}

TEST_F(Completion, OffersCommandsOptionsKindsNamesAndColours) {
    EXPECT_THAT(offers("tovikctl ''", 1),
                IsSupersetOf({"light", "catalogue", "show", "assign", "completion"}));
    // The internal "__complete" command is never offered.
    EXPECT_THAT(offers("tovikctl ''", 1), Not(::testing::Contains("__complete")));
    EXPECT_EQ(offers("tovikctl show p.prf --l", 3), (std::vector<std::string>{"--layer"}));
    EXPECT_EQ(offers("tovikctl show p.prf --layer ''", 4), (std::vector<std::string>{"top", "fn", "both"}));
    EXPECT_EQ(offers("tovikctl catalogue p.prf ''", 3),
              (std::vector<std::string>{"list", "rename", "delete"}));
    EXPECT_EQ(offers("tovikctl catalogue p.prf rename ''", 4),
              (std::vector<std::string>{"combo", "macro", "emulation"}));
    EXPECT_EQ(offers("tovikctl catalogue p.prf rename macro ''", 5),
              (std::vector<std::string>{"M1", "auto"}));
    EXPECT_EQ(offers("tovikctl light p.prf F1 or", 4), (std::vector<std::string>{"orange"}));
    // "row" is completed into each of the six rows.
    EXPECT_EQ(offers("tovikctl light p.prf row", 3),
              (std::vector<std::string>{"row:1", "row:2", "row:3", "row:4", "row:5", "row:6"}));
    EXPECT_THAT(offers("tovikctl show ''", 2), ::testing::Contains("p.prf"));
}

} // namespace
