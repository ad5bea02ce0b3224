/*
 * Checks the key tables that buildKeyTables fills into AppState, and the conversions built on
 * them. keyNames gives each KeyCode its name, while codeToHw and hwToCode map KeyCodes and HWCodes
 * both ways over 1024 entries. The label functions turn codes into step labels, and valueForLabel
 * turns a label back into an HWCode or a delay.
 */
#include <gtest/gtest.h>

#include "model/AppState.h"
#include "model/KeyCodes.h"

namespace tovik {
namespace {

class KeyCodes : public ::testing::Test {
protected:
    void SetUp() override { s.buildKeyTables(); }
    AppState s;
};

TEST_F(KeyCodes, BuildingSetsTheLanguageAndTheTables) {
    EXPECT_EQ(s.language, "zh-CN");
    EXPECT_EQ(s.keyNames.at(21), "IME Hangul mode");
    EXPECT_EQ(s.keyNames.at(25), "IME Kanji mode");
    EXPECT_EQ(s.keyNames.at(57), "9");
    EXPECT_EQ(s.keyNames.at(105), "(9)");
    EXPECT_EQ(s.keyNames.at(135), "F24");
    EXPECT_EQ(s.keyNames.at(220), "\\");
    EXPECT_EQ(s.keyNames.count(7), 0u);
    EXPECT_EQ(s.keyNames.size(), 237u);

    // KeyCode 416 has a name but no HWCode. HWCode 0 maps back to KeyCode 1023, and HWCode 200
    // maps to no KeyCode.
    EXPECT_EQ(s.codeToHw[416], 0u);
    EXPECT_EQ(s.codeToHw[226], 160u);
    EXPECT_EQ(s.hwToCode[160], 226u);
    EXPECT_EQ(s.hwToCode[0], 1023u);
    EXPECT_EQ(s.hwToCode[200], 0u);
    // Every non-zero entry has its inverse; every HWCode in use is one key's.
    int pairs = 0;
    for (uint32_t code = 0; code < 1024; ++code) {
        // A zero entry is a KeyCode with no HWCode. Each of the 163 others must map back through
        // hwToCode and have a name.
        if (s.codeToHw[code] == 0) continue;
        ++pairs;
        EXPECT_EQ(s.hwToCode[s.codeToHw[code]], code) << code;
        EXPECT_TRUE(s.keyNames.count(static_cast<int>(code))) << "code without a name: " << code;
    }
    EXPECT_EQ(pairs, 163);
    const struct {
        int code, hw;
    } spots[] = {{27, 1},    {112, 2},   {123, 13},  {192, 14},  {48, 24},   {13, 54},  {160, 55},
                 {163, 74},  {331, 75},  {333, 77},  {44, 78},   {39, 90},   {144, 91}, {96, 103},
                 {269, 107}, {364, 108}, {415, 159}, {417, 161}, {418, 162}, {455, 199}};
    for (const auto& p : spots)
        EXPECT_EQ(s.codeToHw[p.code], static_cast<uint32_t>(p.hw)) << p.code;
}

TEST_F(KeyCodes, Labels) {
    // Adding 512 to a KeyCode gives that key's release: 65 is "A  ↓↓" and 577 is "A  ↑↑". Without
    // direction only the name remains. A KeyCode with no name, such as 7, or a code out of range
    // gives "-- --" either way.
    const struct {
        int code;
        bool withDirection;
        const char* want;
    } byCode[] = {
        {65, true, "A  ↓↓"}, {65 + 512, true, "A  ↑↑"},  {65 + 512, false, "A"},
        {7, true, "-- --"},  {7 + 512, true, "-- --"},   {-1, true, "-- --"},
        {416, false, "<>|"}, {269, true, "(Enter)  ↓↓"}, {1023, false, "-- --"},
    };
    for (const auto& c : byCode)
        EXPECT_EQ(s.labelForCode(c.code, c.withDirection), c.want) << c.code;

    const struct {
        int hw;
        const char* want;
    } byHw[] = {
        {0, "-- --"},  {107, "(Enter)"}, {77, "Power"},  {160, "<>|"},    {199, "Left Double Click"},
        {-3, "-- --"}, {1, "ESC"},       {200, "-- --"}, {1023, "-- --"}, {4096, "-- --"},
    };
    // labelForHwCode goes through hwToCode, so 160 reads as KeyCode 226's name "<>|". HWCode 0
    // leads to KeyCode 1023, which has no name, so it too gives "-- --".
    for (const auto& c : byHw)
        EXPECT_EQ(s.labelForHwCode(c.hw), c.want) << c.hw;

    // codeForHw gives -1 for a negative HWCode and 0 past the end of the table.
    EXPECT_EQ(s.codeForHw(-1), -1);
    EXPECT_EQ(s.codeForHw(160), 226);
    EXPECT_EQ(s.codeForHw(5000), 0);
    EXPECT_EQ(delayLabel(50), "[50 ms]");
}

TEST_F(KeyCodes, DelayLabelsAreExactlyBracketDigitsMs) {
    // Only "[", one or more digits and " ms]" make a delay label. A missing space, bracket or
    // digit does not.
    const std::pair<const char*, bool> cases[] = {
        {"[50 ms]", true}, {"[0 ms]", true},  {"[ ms]", false},  {"[5x ms]", false},
        {"50 ms]", false}, {"[50 ms", false}, {"[50ms]", false}, {"A  \u2193\u2193", false},
    };
    for (const auto& [text, delay] : cases)
        EXPECT_EQ(isDelayLabel(text), delay) << text;
    EXPECT_TRUE(isDelayLabel(delayLabel(65535)));
}

TEST_F(KeyCodes, ValueForLabel) {
    // An arrow must follow exactly two spaces, names must match case exactly, and an unknown name
    // gives 0. A delay label gives its milliseconds, with leading spaces allowed, and a number
    // past the int range is held at 2147483647.
    const struct {
        const char* label;
        int want;
    } cases[] = {
        {"Left SHIFT  ↑↑", 55},
        {"Left SHIFT  ↓↓", 55},
        {"Left SHIFT", 55},
        {"A  ↓↓", 43},
        {"A  ↑↑", 43},
        {"A ↓↓", 0},
        {"a", 0},
        {"<>|", 160},
        {"Sleep", 0},
        {"Reversed", 147},
        {"(Enter)", 107},
        {"Left Double Click", 199},
        {"Power  ↓↓", 77},
        {"[0 ms]", 0},
        {"[50 ms]", 50},
        {"[65535 ms]", 65535},
        {"[  12 ms]", 12},
        {"[x ms]", 0},
        {"[7ms]", 0},
        {"ms]", 0},
        {"[99999999999 ms]", 2147483647},
        {"", 0},
        {"-- --", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s.valueForLabel(c.label), c.want) << c.label;

    // Every name, bare and with either arrow, gives the HWCode of the lowest KeyCode that
    // carries that name.
    for (const auto& [code, name] : s.keyNames) {
        // Several KeyCodes share a name, and the lowest of them decides the expected HWCode.
        int32_t lowest = code;
        for (const auto& [other, otherName] : s.keyNames)
            if (otherName == name && other < lowest) lowest = other;
        const auto want = static_cast<int32_t>(s.codeToHw[static_cast<std::size_t>(lowest)]);
        for (const std::string& label : {name, name + "  ↓↓", name + "  ↑↑"}) {
            // A label containing "ms]" would be read as a delay, so those labels are skipped.
            if (label.find("ms]") != std::string::npos) continue;
            EXPECT_EQ(s.valueForLabel(label), want) << label;
        }
    }
}

} // namespace
} // namespace tovik
