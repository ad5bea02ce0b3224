// The command line's texts for keys, functions and macro steps, read in-process.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "cli/EditCommands.h"
#include "cli/FunctionArgument.h"
#include "cli/KeyLookup.h"
#include "cli/MacroText.h"

using namespace tovik;
using namespace tovik::cli;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

namespace {

// Shared by the tests below. parseFunction and macroFromText read key names through state. error
// holds the message of the last refusal and is printed beside failed expectations.
class EditText : public ::testing::Test {
protected:
    // The key tables must be built before any name is looked up through state.
    void SetUp() override { state.buildKeyTables(); }
    AppState state;
    std::string error;
};

TEST_F(EditText, KeysAreFoundByCaptionNameOrNumber) {
    struct Case {
        const char* text;
        int32_t keyId; // 0: refused
    };
    // A caption matches in any letter case. A bare number also works, and '#' forces a number. "1"
    // gives 18 and "0" gives 27 because the digit keys' captions win, while "#1" gives key 1.
    // Numbers run from 1 to 84, so "85" and "#0" are refused.
    const Case cases[] = {
        {"Esc", 1},        {"CAPS LOCK", 47}, {"left shift", 61}, {"Right Alt", 79}, {"1", 18},
        {"0", 27},         {"#1", 1},         {"#84", 84},        {"10", 10},        {"84", 84},
        {"85", 0},         {"#0", 0},         {"Shift", 0},       {"Ctrl", 0},       {"", 0},
        {"Escape key", 0},
    };
    for (const auto& c : cases) {
        // value_or(0) turns a refusal, an empty result, into the 0 the table uses for refused
        // text.
        const auto id = findKeyId(c.text, error);
        EXPECT_EQ(id.value_or(0), c.keyId) << c.text << ": " << error;
    }
}

// "combo:" splits on '+', but a '+' that stands where a key name belongs is kept as the key "+".
// So "Ctrl++" gives Left CONTROL and "+". Spaces around the names are dropped, and names come back
// in table spelling, e.g. "left alt" gives "Left Alt".
TEST_F(EditText, CombinationKeysMayBeThePlusKeyOrHaveSpaces) {
    struct Case {
        const char* function;
        std::vector<std::string> keys;
    };
    const std::vector<Case> cases = {
        {"combo:Ctrl++", {"Left CONTROL", "+"}},
        {"combo:+ + (+)", {"+", "(+)"}},
        {"combo:Left CONTROL + left alt + DEL", {"Left CONTROL", "Left Alt", "DEL"}},
        {"combo:a+b+c+d+e+f", {"A", "B", "C", "D", "E", "F"}},
    };
    for (const auto& c : cases) {
        const auto a = parseFunction(state, c.function, {}, error);
        ASSERT_TRUE(a) << c.function << ": " << error;
        EXPECT_EQ(a->kind, AssignKind::Combo);
        EXPECT_THAT(a->list.items(), ElementsAreArray(c.keys)) << c.function;
    }
}

TEST_F(EditText, MacroStepLimitsAreTheEditors) {
    // With delays: 200 presses and releases are 400 key steps and 399 delays, 799 in all.
    std::vector<std::string> steps(200, "A");
    // With no options the macro is recorded. Each plain step becomes a press and a release, with a
    // delay between neighbouring steps, so 200 "A" make 400 + 399 = 799 steps.
    auto recorded = macroFromText(state, steps, {}, error);
    ASSERT_TRUE(recorded) << error;
    EXPECT_EQ(recorded->size(), 799u);
    // "+B" adds one press and one delay: 401 + 400 = 801, two past the limit, so the text is
    // refused.
    steps.push_back("+B");
    EXPECT_FALSE(macroFromText(state, steps, {}, error));
    EXPECT_THAT(error, HasSubstr("the macro has 801 steps with the delays between them"));

    MacroOptions timed;
    // With an interval of 0, 800 "A" make exactly 1600 steps. That is accepted, and one more press
    // is refused.
    timed.interval = 0;
    steps.assign(800, "A");
    ASSERT_TRUE(macroFromText(state, steps, timed, error)) << error;
    steps.push_back("+A");
    EXPECT_FALSE(macroFromText(state, steps, timed, error));
    EXPECT_THAT(error, HasSubstr("holds at most 1600"));
}

TEST_F(EditText, MacroTextRoundTripsThroughTheShell) {
    // Trace: "+Ctrl" is a press, "-ctrl" is a release, "'" gives press and release, "5ms" replaces
    // the default 30 ms delay and "~Mouse Key Right" is one step with no arrows.
    const std::vector<std::string> steps = {"+Ctrl", "'", "5ms", "~Mouse Key Right", "-ctrl"};
    const auto macro = macroFromText(state, steps, {}, error);
    ASSERT_TRUE(macro) << error;
    EXPECT_THAT(macro->items(), ElementsAre("Left CONTROL  ↓↓", "[30 ms]", "'  ↓↓", "[30 ms]", "'  ↑↑",
                                            "[5 ms]", "Mouse Key Right", "[30 ms]", "Left CONTROL  ↑↑"));
    // Each step is single-quoted, and a quote inside a step is written as '\''. The default delays
    // now appear as explicit "30ms" words.
    const std::string text = macroToText(*macro);
    EXPECT_EQ(text,
              R"('+Left CONTROL' 30ms '+'\''' 30ms '-'\''' 5ms '~Mouse Key Right' 30ms '-Left CONTROL')");

    // The shell splits the text back into the steps.
    std::FILE* shell = ::popen(("printf '%s\\n' " + text).c_str(), "r");
    // popen runs the printf through /bin/sh, so its quote removal turns each quoted word into one
    // output line.
    ASSERT_NE(shell, nullptr);
    std::vector<std::string> words;
    char line[256];
    // Each line ends in the newline printf added, which strlen - 1 drops. A step longer than the
    // buffer would arrive split.
    while (std::fgets(line, sizeof line, shell))
        words.emplace_back(line, std::strlen(line) - 1);
    ::pclose(shell);
    // The re-read words now carry explicit delays, yet they must give the same items as the first
    // parse.
    const auto again = macroFromText(state, words, {}, error);
    ASSERT_TRUE(again) << error;
    EXPECT_EQ(again->items(), macro->items());
}

TEST_F(EditText, StepsThatLookLikeOptionsAreHandedOnAsSteps) {
    const char* argv[] = {
        "tovikctl", "--virtual-keyboard", "pid=4011", "--trace",    "t", "macro", "p.prf", "m",
        "-Ctrl",    "--play=hold",        "++",       "--interval", "5", "-",     "--",    "-A"};
    // protectSteps drops argv[0]. It puts a space before the steps after "macro PROFILE NAME" that
    // would look like options ("-Ctrl", "++"). Known options such as "--play=hold" and "--interval
    // 5", a lone "-", and anything after "--" pass unchanged.
    const auto args = protectSteps(static_cast<int>(std::size(argv)), const_cast<char**>(argv));
    EXPECT_THAT(args, ElementsAre("--virtual-keyboard", "pid=4011", "--trace", "t", "macro", "p.prf", "m",
                                  " -Ctrl", "--play=hold", " ++", "--interval", "5", "-", "--", "-A"));
    const char* other[] = {"tovikctl", "assign", "p.prf", "F1", "-o", "x.prf"};
    // Outside a macro command nothing is changed, so "-o" stays an option.
    EXPECT_THAT(protectSteps(6, const_cast<char**>(other)),
                ElementsAre("assign", "p.prf", "F1", "-o", "x.prf"));
}

} // namespace
