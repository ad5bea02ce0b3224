// The texts of macro steps: delay steps and key steps with their arrows.
#include <gtest/gtest.h>

#include <limits>

#include "model/AppState.h"
#include "model/StepText.h"

using namespace tovik;

namespace {
// The value that too-long digit strings saturate to.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
}

// delayOfLabel accepts only "[", digits, " ms]": no sign, no space inside the bracket, and the
// space before "ms" is required. Leading zeros are allowed, and too many digits give kMax instead
// of wrapping; isDelayLabel agrees with whether a value came back.
TEST(StepText, DelayStepsAreExactlyBracketDigitsMs) {
    const std::pair<const char*, std::optional<int32_t>> cases[] = {
        {"[50 ms]", 50},
        {"[0 ms]", 0},
        {"[007 ms]", 7},
        {"[65535 ms]", 65535},
        {"[99999999999999999999 ms]", kMax}, // read without overflow
        {"[ ms]", std::nullopt},
        {"[-5 ms]", std::nullopt},
        {"[+5 ms]", std::nullopt},
        {"[5x ms]", std::nullopt},
        {"[ 5 ms]", std::nullopt},
        {"[50ms]", std::nullopt},
        {"[50 ms", std::nullopt},
        {"50 ms]", std::nullopt},
        {"[  \u2193\u2193", std::nullopt}, // the key step of the "[" key
        {"[", std::nullopt},
    };
    for (const auto& [text, ms] : cases) {
        EXPECT_EQ(delayOfLabel(text), ms) << text;
        EXPECT_EQ(isDelayLabel(text), ms.has_value()) << text;
    }
    // Writing a delay label and reading it back gives the same value, including 0 and kMax.
    for (int32_t ms : {0, 1, 30, 65535, kMax})
        EXPECT_EQ(delayOfLabel(delayLabel(ms)), ms);
}

// Unlike delayOfLabel, a space before the digits is skipped and reading stops at the first
// non-digit: "[5x ms]" gives 5 and "[50ms]" gives 5, not 50. Text with no digits gives 0 instead
// of no value.
TEST(StepText, DelaysSentToTheKeyboardAreReadLeniently) {
    const std::pair<const char*, int32_t> cases[] = {
        {"[50 ms]", 50}, {"[ 50 ms]", 50}, {"[5x ms]", 5},       {"[ ms]", 0},
        {"[50ms]", 5},   {"x ms]", 0},     {"[\u00e950 ms]", 0}, {"[99999999999999999999 ms]", kMax},
    };
    for (const auto& [text, ms] : cases) {
        EXPECT_TRUE(readsAsDelay(text)) << text;
        EXPECT_EQ(sentDelayOf(text), ms) << text;
    }
    // A key step is never taken for a delay.
    EXPECT_FALSE(readsAsDelay("A  \u2193\u2193"));
}

// Leading spaces are skipped and digits read up to the first non-digit. No digits, or a minus
// sign, gives 0, and overflow caps at kMax.
TEST(StepText, TypedNumbersSaturate) {
    const std::pair<const char*, int32_t> cases[] = {
        {"", 0}, {"abc", 0}, {"  42", 42}, {"42abc", 42}, {"0070", 70}, {"99999999999999", kMax}, {"-3", 0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(typedNumber(text), value) << text;
}

// A key step is its label, exactly two spaces, then a double arrow. With one space, or no arrow,
// the whole text is the label with direction None, and keyStepLabel rebuilds each item exactly.
TEST(StepText, KeyStepsSplitIntoLabelAndArrow) {
    const struct {
        const char* item;
        const char* label;
        StepDirection direction;
    } cases[] = {
        {"A  \u2193\u2193", "A", StepDirection::Press},
        {"Left SHIFT  \u2191\u2191", "Left SHIFT", StepDirection::Release},
        {"[  \u2193\u2193", "[", StepDirection::Press},
        {"Mouse Key Left", "Mouse Key Left", StepDirection::None},
        {"A \u2193\u2193", "A \u2193\u2193", StepDirection::None},
    };
    for (const auto& c : cases) {
        const KeyStep step = keyStepOf(c.item);
        EXPECT_EQ(step.label, c.label) << c.item;
        EXPECT_EQ(step.direction, c.direction) << c.item;
        EXPECT_EQ(keyStepLabel(step.label, step.direction), c.item);
    }
}

TEST(StepText, TheKeyTablesReadStepsAndReleaseCodes) {
    AppState s;
    s.buildKeyTables();
    // Code 219 is the code of the "[" key; adding 512 to a code gives that key's release step.
    EXPECT_EQ(s.labelForCode(219, true), "[  \u2193\u2193");
    EXPECT_EQ(s.labelForCode(219 + 512, true), "[  \u2191\u2191");
    // The value of a key step ignores its arrow: press, release and the bare label give the same
    // value.
    EXPECT_EQ(s.valueForLabel("[  \u2191\u2191"), s.valueForLabel("["));
    EXPECT_NE(s.valueForLabel("["), 0);
    // A delay label yields its milliseconds, here above 65535.
    EXPECT_EQ(s.valueForLabel("[70000 ms]"), 70000);
}
